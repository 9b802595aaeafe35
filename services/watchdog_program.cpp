#include "services/watchdog_program.h"

#include <optional>
#include <utility>

#include "services/process_guard.h"
#include "win32/thread_stack.h"
#include "win32/window_class.h"
#include "win32/wine.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kTimerClass[] = L"Holdrim2.WatchdogStart";
constexpr UINT_PTR kStartTimer = 1;

constexpr DWORD kBusyBeatMs = 500;
constexpr DWORD kBusyBeatsAtMost = 120;  // a minute: work that never ends still stops them

// The processor time a thread has had so far (100 ns units); nothing where
// it cannot be read.
std::optional<ULONGLONG> time_run(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return std::nullopt;
  auto whole = [](const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return whole(kernel) + whole(user);
}

DWORD WINAPI busy_beats(void* param) {
  // It lives through a slow hash: what Wine zeroed of its stack as it
  // started need not stay resident meanwhile.
  give_back_unused_stack();
  auto* watchdog = static_cast<WinWatchdog*>(param);
  watchdog->beat_while_busy();
  return 0;
}

}  // namespace

void WinWatchdog::set_window(HWND main) {
  main_ = main;
  write_window();
}

void WinWatchdog::write_window() {
  if (link_.view) block_of(link_).window = reinterpret_cast<std::uintptr_t>(main_);
}

void WinWatchdog::asleep(bool asleep) {
  asleep_ = asleep;
  if (!link_.view) return;
  shared(block_of(link_).asleep).store(asleep ? 1 : 0);
  if (!asleep) beat();
}

void WinWatchdog::start(std::span<const std::uint8_t> record) {
  record_.assign(record.begin(), record.end());
  if (running()) {
    if (link_) write_state(block_of(link_), record_);
    return;
  }
  end_dismissed();
  if (!timer_window_ &&
      register_window_class(
          GetModuleHandleW(nullptr),
          {.name = kTimerClass, .proc = window_proc<&WinWatchdog::handle_message>})) {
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

LRESULT WinWatchdog::handle_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_TIMER || wparam != kStartTimer)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  KillTimer(hwnd, kStartTimer);
  // A WM_TIMER that another program posted starts nothing that was not asked
  // for.
  if (!pending_) return 0;
  pending_ = false;
  // Wine sends a thread's painting to the screen only when the thread waits
  // for messages, which creating a process is not: one such wait, returning
  // at once, comes first.
  if (running_under_wine()) MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
  launch();
  return 0;
}

void WinWatchdog::launch() {
  auto link = start_child(ChildRole::kWatchdog, record_, main_);
  if (!link) return;
  link_ = std::move(*link);
  answers_seen_ = shared(block_of(link_).answers).load();
  if (asleep_) shared(block_of(link_).asleep).store(1);
  replacing_ = false;
}

void WinWatchdog::update(std::span<const std::uint8_t> record) {
  record_.assign(record.begin(), record.end());
  if (link_) write_state(block_of(link_), record_);
}

void WinWatchdog::hotkeys_changed() {
  if (link_) write_state(block_of(link_), record_);
}

void WinWatchdog::cancel_start() {
  if (!pending_) return;
  pending_ = false;
  KillTimer(timer_window_.get(), kStartTimer);
}

void WinWatchdog::dismiss() {
  cancel_start();
  if (!link_) return;
  shared(block_of(link_).stand_downs).fetch_add(1);
  SetEvent(link_.wake.get());  // it looks now rather than at its next look
  leaving_ = std::move(link_.process);
  link_ = WatchdogLink{};
  replacing_ = false;
}

bool WinWatchdog::running() {
  if (pending_) return true;
  if (!link_.process) return false;
  if (WaitForSingleObject(link_.process.get(), 0) == WAIT_TIMEOUT) return true;
  forget_ended();
  return false;
}

void WinWatchdog::beat() {
  if (link_.view) write_beat(block_of(link_), GetTickCount64());
}

// A beat only while the work moves: the held-up thread has run since the
// last look. The slow hash is one call of the system's, with nothing to count
// in between; the thread's processor time is what shows it moving. A thread
// stopped on its own (suspended, held in a debugger) leaves the beats
// silent, and is found as a frozen program is.
void WinWatchdog::beat_while_busy() {
  auto& block = *static_cast<WatchdogBlock*>(busy_view_.get());
  std::optional<ULONGLONG> ran = time_run(busy_work_.get());
  for (DWORD i = 0; i < kBusyBeatsAtMost; ++i) {
    if (WaitForSingleObject(busy_stop_.get(), kBusyBeatMs) != WAIT_TIMEOUT) return;
    const std::optional<ULONGLONG> now = time_run(busy_work_.get());
    if (now && ran && *now != *ran) write_beat(block, GetTickCount64());
    ran = now;
  }
}

// A thread, not a timer: the program's own thread is the one held up. A
// process suspended or stopped whole stops this thread too, so a frozen
// program still goes silent. The thread writes through a view of the block
// of its own, which stays mapped until it has stopped, however the link
// changes meanwhile.
void WinWatchdog::keep_beating(bool busy) {
  if (busy_thread_) {
    SetEvent(busy_stop_.get());
    WaitForSingleObject(busy_thread_.get(), INFINITE);  // it waits on the event alone
    busy_thread_.reset();
  }
  busy_view_.reset();
  busy_work_.reset();
  if (!busy || !link_.section) return;
  // The thread whose work the beats stand for: this one.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                       busy_work_.put(), THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0))
    return;
  if (!busy_stop_) busy_stop_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!busy_stop_) return;
  ResetEvent(busy_stop_.get());
  busy_view_.reset(MapViewOfFile(link_.section.get(), FILE_MAP_WRITE, 0, 0, sizeof(WatchdogBlock)));
  if (!busy_view_) return;
  busy_thread_.reset(CreateThread(nullptr, 0, busy_beats, this, CREATE_SUSPENDED, nullptr));
  if (!busy_thread_) return;
  guard_thread(busy_thread_.get());
  // A thread that never ran would be waited for for good at the next call:
  // one that cannot be resumed goes now, before it has run anything.
  if (ResumeThread(busy_thread_.get()) == static_cast<DWORD>(-1)) {
    TerminateThread(busy_thread_.get(), 1);
    WaitForSingleObject(busy_thread_.get(), INFINITE);
    busy_thread_.reset();
  }
}

bool WinWatchdog::answered() {
  if (!link_.view) return false;
  const std::int32_t answers = shared(block_of(link_).answers).load();
  const bool changed = answers != answers_seen_;
  answers_seen_ = answers;
  return changed;
}

void WinWatchdog::end() {
  cancel_start();
  if (link_.process) end_process(link_.process.get());
  forget_ended();
}

// Dismissed, it is only seeing the program off: nothing is lost by ending it.
void WinWatchdog::end_dismissed() {
  if (!leaving_) return;
  end_process(leaving_.get());
  leaving_.reset();
}

}  // namespace holdrim::win
