#include "services/event_log.h"

#include <string>
#include <utility>
#include <vector>

#include "services/process_guard.h"
#include "win32/utf.h"

namespace holdrim::win {

namespace {
constexpr wchar_t kSource[] = L"Holdrim2";
// The writer's stack: a few conversions and the system's call.
constexpr SIZE_T kWriterStack = 64 * 1024;

// The id as the message compiler makes it: the severity in the top two bits
// above the program's own number, which the log shows as the event id.
DWORD message_id(EventId id) {
  DWORD bits = 1;  // informational
  if (severity(id) == Severity::kWarning) bits = 2;
  if (severity(id) == Severity::kError) bits = 3;
  return (bits << 30) | static_cast<DWORD>(id);
}

WORD event_type(EventId id) {
  switch (severity(id)) {
    case Severity::kError:
      return EVENTLOG_ERROR_TYPE;
    case Severity::kWarning:
      return EVENTLOG_WARNING_TYPE;
    default:
      return EVENTLOG_INFORMATION_TYPE;
  }
}

void write(HANDLE source, const EventRecord& record) {
  std::vector<std::wstring> inserts;
  for (const std::string& i : record.inserts) inserts.push_back(widen(i));
  std::vector<LPCWSTR> strings;
  for (const std::wstring& i : inserts) strings.push_back(i.c_str());
  ReportEventW(source, event_type(record.id), 0, message_id(record.id), nullptr,
               static_cast<WORD>(strings.size()), 0, strings.empty() ? nullptr : strings.data(),
               nullptr);
}
}  // namespace

WinEventLog::WinEventLog() : idle_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

WinEventLog::~WinEventLog() {
  flush(1000);
  if (source_) DeregisterEventSource(source_);
}

void WinEventLog::report(EventRecord record) {
  AcquireSRWLockExclusive(&lock_);
  queue_.push_back(std::move(record));
  const bool start = !draining_;
  draining_ = true;
  if (start && idle_) ResetEvent(idle_.get());
  due_ = due_ || (start && start_later_);
  ReleaseSRWLockExclusive(&lock_);
  if (!start) return;
  if (start_later_) {
    start_later_();
    return;
  }
  start_writer();
}

void WinEventLog::start_due() {
  AcquireSRWLockExclusive(&lock_);
  const bool due = due_;
  due_ = false;
  ReleaseSRWLockExclusive(&lock_);
  if (due) start_writer();
}

void WinEventLog::start_writer() {
  // The writer has the program's access rules before it runs anything.
  KernelHandle thread(CreateThread(nullptr, kWriterStack, &WinEventLog::writer, this,
                                   CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
  if (thread) {
    guard_thread(thread.get());
    if (ResumeThread(thread.get()) != static_cast<DWORD>(-1)) return;
    TerminateThread(thread.get(), 1);  // it never ran
    WaitForSingleObject(thread.get(), INFINITE);
  }
  drain();  // no thread to be had: written here, as late as it can be
}

DWORD WINAPI WinEventLog::writer(void* self) {
  static_cast<WinEventLog*>(self)->drain();
  return 0;
}

// One thread drains at a time (draining_), so the records keep their order.
void WinEventLog::drain() {
  for (;;) {
    AcquireSRWLockExclusive(&lock_);
    if (queue_.empty()) {
      draining_ = false;
      if (idle_) SetEvent(idle_.get());
      ReleaseSRWLockExclusive(&lock_);
      return;
    }
    EventRecord record = std::move(queue_.front());
    queue_.pop_front();
    ReleaseSRWLockExclusive(&lock_);
    if (!source_) source_ = RegisterEventSourceW(nullptr, kSource);
    if (source_) write(source_, record);
  }
}

void WinEventLog::flush(DWORD ms) {
  start_due();
  if (idle_) WaitForSingleObject(idle_.get(), ms);
}

void report_event_now(const EventRecord& record) {
  HANDLE source = RegisterEventSourceW(nullptr, kSource);
  if (!source) return;
  write(source, record);
  DeregisterEventSource(source);
}

}  // namespace holdrim::win
