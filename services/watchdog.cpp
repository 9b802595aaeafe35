#include "services/watchdog.h"

#include <string>
#include <utility>

#include "logic/beat_watch.h"
#include "services/accessibility_hotkeys.h"
#include "services/fail_closed.h"
#include "services/process_guard.h"
#include "win32/screen_saver_running.h"
#include "win32/system_dll.h"
#include "win32/thread_stack.h"
#include "win32/watchdog_block.h"
#include "win32/window_class.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kTimerClass[] = L"Holdrim2.WatchdogStart";
constexpr UINT_PTR kStartTimer = 1;

// Told to leave, the watchdog asks the program at once whether the lock is
// over, and gives it this long to answer. The program tells it as soon as the
// right password is known, before its report comes up, so that the report's
// box answers; taking the lock down later can hold the thread up for seconds
// (Wine with no window manager holds it about 2 s at each window it hides).
constexpr UINT kAnswerMs = 2000;
// A process ended from here has this long to be gone.
constexpr DWORD kEndWaitMs = 2000;
// Starts of the program again come at least this far apart: one that cannot
// run is not started in a loop.
constexpr ULONGLONG kRestartGapMs = 1000;
// A session that is ending takes the watchdog with it; it waits that long at
// most before it starts the program again all the same.
constexpr int kSessionEndPolls = 60;

WatchdogBlock& block_of(const WatchdogLink& link) {
  return *static_cast<WatchdogBlock*>(link.view.get());
}

// The program file a process runs, as the system names it: the same
// function names both sides' files, so the two names compare. It still
// names the file of a process that has just ended.
std::wstring image_of(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

// The process that started this one. (NtQueryInformationProcess has been in
// every NT, and Wine has it; no documented call gives the parent's id without
// a snapshot of every process.)
DWORD parent_process_id() {
  struct BasicInformation {  // PROCESS_BASIC_INFORMATION
    LONG_PTR exit_status;
    void* peb;
    ULONG_PTR affinity;
    LONG_PTR base_priority;
    ULONG_PTR id;
    ULONG_PTR parent_id;
  };
  using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  constexpr int kProcessBasicInformation = 0;
  const auto query = loaded_function<QueryFn>(L"ntdll.dll", "NtQueryInformationProcess");
  BasicInformation info{};
  if (!query ||
      query(GetCurrentProcess(), kProcessBasicInformation, &info, sizeof info, nullptr) != 0)
    return 0;
  return static_cast<DWORD>(info.parent_id);
}

// A handle of this process's parent, which runs (or ran, a moment ago) this
// same program file.
bool is_program_parent(HANDLE handle) {
  const DWORD id = GetProcessId(handle);
  if (id == 0 || id != parent_process_id()) return false;
  const std::wstring parent = image_of(handle);
  const std::wstring own = image_of(GetCurrentProcess());
  return !parent.empty() &&
         CompareStringOrdinal(parent.c_str(), -1, own.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Whatever ends or freezes the program must not find the desktop open: the
// suppression off and the accessibility hotkeys back on (the program's own
// switches went with it) and the system's lock asked for, which fails under
// Wine, which has no lock of its own. The hotkeys are whatever the block
// says, only ever switched on.
void hand_to_system_lock(const WatchdogBlock& block) {
  set_screen_saver_running(false);
  switch_accessibility_hotkeys_on(static_cast<Hotkeys>(block.hotkeys_off));
  LockWorkStation();
}

// The program's side: the record, with the accessibility hotkeys the
// program has switched off.
void write_state(WatchdogBlock& block, std::span<const std::uint8_t> record) {
  block.hotkeys_off = static_cast<LONG>(hotkeys_noted());
  write_block_record(block, record);
}

// A copy handed a block by a parent that fails the checks (another program,
// or a program that is gone without a trace) resumes nothing and waits for
// nothing: the system's lock is asked for, and where the process it was
// handed has ended, the suppression it may have left on is switched off.
[[noreturn]] void give_up(HANDLE handed) {
  if (WaitForSingleObject(handed, 0) != WAIT_TIMEOUT) set_screen_saver_running(false);
  LockWorkStation();
  ExitProcess(0);
}

KernelHandle inheritable(HANDLE handle, DWORD rights) {
  HANDLE self = GetCurrentProcess();
  KernelHandle duplicate;
  if (!DuplicateHandle(self, handle, self, duplicate.put(), rights, TRUE, 0)) return {};
  return duplicate;
}

// Ends a process that no longer counts, so that it does not come back
// beside the new one.
void end_process(HANDLE process) {
  TerminateProcess(process, 1);
  WaitForSingleObject(process, kEndWaitMs);
}

// PROC_THREAD_ATTRIBUTE_JOB_LIST, of Windows 10, which this program's
// Windows headers leave out: attribute 13, an input.
constexpr DWORD_PTR kJobListAttribute = 13 | 0x00020000;

// A job that ends what is in it when its one handle, this process's, is
// closed: by this process's end too.
KernelHandle ending_job() {
  KernelHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return {};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits))
    return {};
  return job;
}

// The child is under way: the job's end no longer takes it along.
bool lift_ending(HANDLE job) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                 sizeof limits) != FALSE;
}

STARTUPINFOW startup_of(const KernelHandle& parent, const KernelHandle& section) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(STARTUPINFOEXW);
  // No busy cursor over the cover.
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
  startup.hStdInput = parent.get();
  startup.hStdOutput = section.get();
  return startup;
}

// Starts the program file alone, no argument (so no password and no switch),
// inheriting `inherited` and nothing else, in `job` when there is one.
BOOL create_child(const std::wstring& image, std::span<HANDLE> inherited, HANDLE job,
                  const STARTUPINFOW& base, PROCESS_INFORMATION& started) {
  const DWORD count = job ? 2 : 1;
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, count, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (storage.empty() || !InitializeProcThreadAttributeList(attributes, count, 0, &size))
    return FALSE;
  BOOL created = FALSE;
  if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                inherited.data(), inherited.size_bytes(), nullptr, nullptr) &&
      (!job || UpdateProcThreadAttribute(attributes, 0, kJobListAttribute, &job,
                                         sizeof job, nullptr, nullptr))) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo = base;
    startup.lpAttributeList = attributes;
    std::wstring command = L"\"" + image + L"\"";
    // Guarded from its first instant: the child is started while locked,
    // when someone may be waiting for it (process_guard.h).
    ChildRules guarded;
    created = CreateProcessW(image.c_str(), command.data(), guarded.process(), guarded.thread(),
                             TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                             &startup.StartupInfo, &started);
  }
  DeleteProcThreadAttributeList(attributes);
  return created;
}

// Starts this program file again as `role`, with a new block that holds
// `record` (and `window`, FRMmain, for a watchdog to ask), and returns this
// side's link to it. The child inherits exactly three handles, each with no
// more rights than its side needs: this process (its parent, which it
// checks, waits on and ends if it freezes), the section and the wake event.
std::optional<WatchdogLink> start_child(ChildRole role, std::span<const std::uint8_t> record,
                                        HWND window) {
  const std::wstring image = image_of(GetCurrentProcess());
  if (image.empty() || record.size() > kMaxRecordBytes) return std::nullopt;
  WatchdogLink link;
  link.section.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(WatchdogBlock), nullptr));
  if (!link.section) return std::nullopt;
  link.view.reset(MapViewOfFile(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                sizeof(WatchdogBlock)));
  link.wake.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));  // auto-reset: one wake a call
  if (!link.view || !link.wake) return std::nullopt;

  const bool child_watches = role == ChildRole::kWatchdog;
  const KernelHandle parent_for_child = inheritable(
      GetCurrentProcess(), SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE);
  const KernelHandle section_for_child =
      inheritable(link.section.get(), FILE_MAP_READ | FILE_MAP_WRITE);
  const KernelHandle wake_for_child =
      inheritable(link.wake.get(), child_watches ? SYNCHRONIZE : EVENT_MODIFY_STATE);
  if (!parent_for_child || !section_for_child || !wake_for_child) return std::nullopt;

  WatchdogBlock& block = block_of(link);
  block.magic = kWatchdogBlockMagic;
  block.role = role;
  block.wake = reinterpret_cast<ULONGLONG>(wake_for_child.get());
  block.window = reinterpret_cast<ULONGLONG>(window);
  block.up = child_watches ? 1 : 0;  // a program that starts its watchdog is up
  write_state(block, record);

  // Exactly these three are inherited, whatever else the process holds.
  HANDLE inherited[] = {parent_for_child.get(), section_for_child.get(), wake_for_child.get()};
  // A child this process dies while starting is ended with its job, not left
  // half-started; one that is under way outlives it. Where the system cannot
  // put the child in a job of its own, it starts without one.
  KernelHandle job = ending_job();
  PROCESS_INFORMATION started{};
  BOOL created = job ? create_child(image, inherited, job.get(), startup_of(parent_for_child,
                                    section_for_child), started)
                     : FALSE;
  if (created && !lift_ending(job.get())) {
    // Still bound to end with the job, which closes on return: it goes now.
    end_process(started.hProcess);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    created = FALSE;
  }
  if (!created) {
    created = create_child(image, inherited, nullptr,
                           startup_of(parent_for_child, section_for_child), started);
  }
  if (!created) return std::nullopt;
  const KernelHandle thread(started.hThread);  // not needed: closed on return
  link.process.reset(started.hProcess);
  return link;
}

// ---- The watchdog's side ----

// The last whole record the program wrote, kept when it reads as one with a
// password: a program frozen or ended halfway through writing leaves the
// one before.
class RecordKeeper {
 public:
  void read(const WatchdogBlock& block) {
    const LONG sequence = InterlockedCompareExchange(const_cast<LONG*>(&block.sequence), 0, 0);
    if ((sequence & 1) || sequence == seen_) return;
    const LONG length = block.length;
    if (length < 0 || static_cast<std::size_t>(length) > kMaxRecordBytes) return;
    std::vector<std::uint8_t> copy(block.record, block.record + length);
    MemoryBarrier();
    if (InterlockedCompareExchange(const_cast<LONG*>(&block.sequence), 0, 0) != sequence) return;
    seen_ = sequence;
    const auto record = decode(copy);
    if (record && record->password) bytes_ = std::move(copy);
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  LONG seen_ = -1;
  std::vector<std::uint8_t> bytes_;
};

enum class StandDown { kLeave, kLost, kWatchOn };

// Told to leave, which any program that can reach the block could tell it:
// only a program that lives and answers that the lock is over lets the
// watchdog go. The answer is what no other program can give; an end or
// silence is a loss like any other.
StandDown check_stand_down(const WatchdogLink& link) {
  if (WaitForSingleObject(link.process.get(), 0) != WAIT_TIMEOUT) return StandDown::kLost;
  const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(block_of(link).window));
  DWORD owner = 0;
  if (!window || !GetWindowThreadProcessId(window, &owner) ||
      owner != GetProcessId(link.process.get()))
    return StandDown::kWatchOn;  // no window of the program's to ask
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, kLockOverQuery, 0, 0, SMTO_NORMAL, kAnswerMs, &answer)) {
    end_process(link.process.get());  // silent: frozen, or going
    return StandDown::kLost;
  }
  return answer == static_cast<DWORD_PTR>(kLockOverAnswer) ? StandDown::kLeave
                                                           : StandDown::kWatchOn;
}

// Watches one program until it is lost; leaves the process when the lock is
// over. Wakes about once a second, or at once when the program calls
// (a dismissal); the program's beats themselves wake nothing (BeatWatch).
void watch(const WatchdogLink& link, RecordKeeper& record) {
  WatchdogBlock& block = block_of(link);
  LONG stand_downs = block.stand_downs;
  BeatWatch beats(GetTickCount64(), read_beat(block), block.up != 0);
  for (;;) {
    const auto timeout = static_cast<DWORD>(beats.wait_ms(GetTickCount64()));
    // When both are signalled the lower index is reported: an end comes
    // before a call.
    const HANDLE watched[] = {link.process.get(), link.wake.get()};
    const DWORD woke = WaitForMultipleObjects(2, watched, FALSE, timeout);
    if (woke == WAIT_OBJECT_0) return;
    const ULONGLONG now = GetTickCount64();
    beats.look(read_beat(block), block.up != 0, now);
    // No beat in time: frozen. A failed wait watches nothing: the same.
    if ((woke != WAIT_TIMEOUT && woke != WAIT_OBJECT_0 + 1) || beats.silent(now)) {
      end_process(link.process.get());
      return;
    }
    InterlockedIncrement(&block.answers);
    record.read(block);
    const LONG now_stand_downs = block.stand_downs;
    if (now_stand_downs != stand_downs) {
      stand_downs = now_stand_downs;
      switch (check_stand_down(link)) {
        case StandDown::kLeave:
          ExitProcess(0);
        case StandDown::kLost:
          return;
        case StandDown::kWatchOn:
          break;
      }
    }
  }
}

// The watchdog's whole life: no window, no message loop, no one-copy claim.
// Each program lost is handed to the system's lock and started again from
// its record; the new one is watched the same way.
[[noreturn]] void keep_watch(WatchdogLink link) {
  RecordKeeper record;
  record.read(block_of(link));
  ULONGLONG last_start = 0;
  bool started_once = false;
  for (;;) {
    watch(link, record);
    record.read(block_of(link));  // what a program that ended left last
    hand_to_system_lock(block_of(link));
    // A real end of the session ends this process too, soon.
    for (int i = 0; i < kSessionEndPolls && GetSystemMetrics(SM_SHUTTINGDOWN); ++i) Sleep(1000);
    if (record.bytes().empty()) ExitProcess(0);  // nothing to start it again with
    std::optional<WatchdogLink> next;
    while (!next) {
      const ULONGLONG since = GetTickCount64() - last_start;
      if (started_once && since < kRestartGapMs) Sleep(static_cast<DWORD>(kRestartGapMs - since));
      last_start = GetTickCount64();
      started_once = true;
      next = start_child(ChildRole::kResumed, record.bytes(), nullptr);
    }
    link = std::move(*next);
  }
}

}  // namespace

std::optional<Resumed> take_handover() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (!(startup.dwFlags & STARTF_USESTDHANDLES)) return std::nullopt;
  HANDLE parent = startup.hStdInput;
  HANDLE section = startup.hStdOutput;
  // A console, a file or a pipe that a shell passes is no process, and no
  // section of this program's.
  if (!parent || parent == INVALID_HANDLE_VALUE || GetProcessId(parent) == 0) return std::nullopt;
  if (!section || section == INVALID_HANDLE_VALUE) return std::nullopt;
  MappedView view(
      MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(WatchdogBlock)));
  if (!view || static_cast<WatchdogBlock*>(view.get())->magic != kWatchdogBlockMagic)
    return std::nullopt;

  // Handed what only the program or its watchdog hands: from here on this
  // copy never starts as the program itself.
  if (!is_program_parent(parent)) give_up(parent);
  const WatchdogBlock& block = *static_cast<WatchdogBlock*>(view.get());
  WatchdogLink link;
  link.process.reset(parent);
  link.section.reset(section);
  link.wake.reset(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(block.wake)));
  link.view = std::move(view);
  // Not passed on to anything this process starts.
  for (HANDLE h : {link.process.get(), link.section.get(), link.wake.get()})
    SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);

  switch (block.role) {
    case ChildRole::kWatchdog:
      keep_watch(std::move(link));
    case ChildRole::kResumed: {
      RecordKeeper record;
      record.read(block);
      auto decoded = decode(record.bytes());
      if (!decoded || !decoded->password) give_up(link.process.get());
      return Resumed{std::move(*decoded), std::move(link)};
    }
  }
  give_up(link.process.get());
}

// ---- The program's side ----

void Watchdog::set_window(HWND main) {
  main_ = main;
  write_window();
}

void Watchdog::adopt(WatchdogLink watchdog) {
  link_ = std::move(watchdog);
  answers_seen_ = block_of(link_).answers;
  write_window();
}

void Watchdog::mark_up() {
  if (link_.view) InterlockedExchange(&block_of(link_).up, 1);
}

void Watchdog::write_window() {
  if (link_.view) block_of(link_).window = reinterpret_cast<ULONGLONG>(main_);
}

void Watchdog::start(std::span<const std::uint8_t> record) {
  record_.assign(record.begin(), record.end());
  if (running()) {
    if (link_) write_state(block_of(link_), record_);
    return;
  }
  end_dismissed();
  if (!timer_window_ && register_window_class(GetModuleHandleW(nullptr),
                                              {.name = kTimerClass,
                                               .proc = window_proc<&Watchdog::handle_message>})) {
    timer_window_.reset(CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), this));
  }
  // The first start of a lock waits for a timer, which the thread gets only
  // after every pending WM_PAINT: the cover that Lock has just shown is
  // painted first.
  pending_ = !replacing_ && timer_window_ &&
             SetTimer(timer_window_.get(), kStartTimer, USER_TIMER_MINIMUM, nullptr) != 0;
  if (!pending_) launch();  // a replacement, or no timer: at once
}

LRESULT Watchdog::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || wparam != kStartTimer)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  KillTimer(hwnd, kStartTimer);
  // A WM_TIMER that another program posted starts nothing that was not asked
  // for.
  if (!pending_) return 0;
  pending_ = false;
  // Wine sends a thread's painting to the screen when the thread waits for
  // messages, which creating a process is not: one such wait, returning at
  // once, comes first.
  MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
  launch();
  return 0;
}

void Watchdog::launch() {
  auto link = start_child(ChildRole::kWatchdog, record_, main_);
  if (!link) return;
  link_ = std::move(*link);
  answers_seen_ = block_of(link_).answers;
  replacing_ = false;
}

void Watchdog::update(std::span<const std::uint8_t> record) {
  record_.assign(record.begin(), record.end());
  if (link_) write_state(block_of(link_), record_);
}

void Watchdog::cancel_start() {
  if (!pending_) return;
  pending_ = false;
  KillTimer(timer_window_.get(), kStartTimer);
}

void Watchdog::dismiss() {
  cancel_start();
  if (!link_) return;
  InterlockedIncrement(&block_of(link_).stand_downs);
  SetEvent(link_.wake.get());  // it looks now rather than at its next look
  leaving_ = std::move(link_.process);
  link_ = WatchdogLink{};
  replacing_ = false;
}

bool Watchdog::running() {
  if (pending_) return true;
  if (!link_.process) return false;
  // An end since the message loop's wait is seen by that loop's next wait.
  if (loop_saw_running_) return true;
  if (WaitForSingleObject(link_.process.get(), 0) == WAIT_TIMEOUT) return true;
  forget_ended();
  return false;
}

void Watchdog::beat() {
  if (link_.view) write_beat(block_of(link_));
}

namespace {

constexpr DWORD kBusyBeatMs = 500;
constexpr DWORD kBusyBeatsAtMost = 120;  // a minute: work that never ends still stops them

DWORD WINAPI busy_beats(void* param) {
  // It lives through a slow hash: what Wine zeroed of its stack as it
  // started need not stay resident meanwhile.
  give_back_unused_stack();
  auto* watchdog = static_cast<Watchdog*>(param);
  watchdog->beat_while_busy();
  return 0;
}

}  // namespace

void Watchdog::beat_while_busy() {
  auto& block = *static_cast<WatchdogBlock*>(busy_view_.get());
  for (DWORD i = 0; i < kBusyBeatsAtMost; ++i) {
    if (WaitForSingleObject(busy_stop_.get(), kBusyBeatMs) != WAIT_TIMEOUT) return;
    write_beat(block);
  }
}

// A thread, not a timer: the program's own thread is the one held up. A
// process suspended or stopped whole stops this thread too, so a frozen
// program still goes silent. The thread writes through a view of the block
// of its own, which stays mapped until it has stopped, however the link
// changes meanwhile.
void Watchdog::keep_beating(bool busy) {
  if (busy_thread_) {
    SetEvent(busy_stop_.get());
    WaitForSingleObject(busy_thread_.get(), INFINITE);  // it waits on the event alone
    busy_thread_.reset();
  }
  busy_view_.reset();
  if (!busy || !link_.section) return;
  if (!busy_stop_) busy_stop_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!busy_stop_) return;
  ResetEvent(busy_stop_.get());
  busy_view_.reset(
      MapViewOfFile(link_.section.get(), FILE_MAP_WRITE, 0, 0, sizeof(WatchdogBlock)));
  if (!busy_view_) return;
  busy_thread_.reset(CreateThread(nullptr, 0, busy_beats, this, CREATE_SUSPENDED, nullptr));
  if (!busy_thread_) return;
  guard_thread(busy_thread_.get());
  ResumeThread(busy_thread_.get());
}

bool Watchdog::answered() {
  if (!link_.view) return false;
  const LONG answers = block_of(link_).answers;
  const bool changed = answers != answers_seen_;
  answers_seen_ = answers;
  return changed;
}

void Watchdog::end() {
  cancel_start();
  if (link_.process) end_process(link_.process.get());
  forget_ended();
}

// Dismissed, it is only seeing the program off: nothing is lost by ending it.
void Watchdog::end_dismissed() {
  if (!leaving_) return;
  end_process(leaving_.get());
  leaving_.reset();
}

}  // namespace holdrim::win
