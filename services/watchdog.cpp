#include "services/watchdog.h"

#include <string>
#include <utility>
#include <vector>

#include "win32/screen_saver_running.h"
#include "win32/window_class.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kTimerClass[] = L"Holdrim2.WatchdogStart";
constexpr UINT_PTR kStartTimer = 1;
// How long a dismissed watchdog may take to end before the next one starts.
// The start is put off meanwhile, not waited for: the program goes on.
constexpr DWORD kLeavingWaitMs = 2000;

// The program file a process runs, as the system names it: the same
// function names both sides' files, so the two names compare.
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
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto query = ntdll ? reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
                           GetProcAddress(ntdll, "NtQueryInformationProcess")))
                     : nullptr;
  BasicInformation info{};
  if (!query ||
      query(GetCurrentProcess(), kProcessBasicInformation, &info, sizeof info, nullptr) != 0)
    return 0;
  return static_cast<DWORD>(info.parent_id);
}

// A handle of this process's parent, which runs this same program file: what
// only the program hands its watchdog. A console, a file or a pipe that a
// shell passes as standard input fails the first check.
bool is_program_parent(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD id = GetProcessId(handle);
  if (id == 0 || id != parent_process_id()) return false;
  const std::wstring parent = image_of(handle);
  const std::wstring own = image_of(GetCurrentProcess());
  return !parent.empty() &&
         CompareStringOrdinal(parent.c_str(), -1, own.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The watchdog's whole life: no window, no message loop, no one-copy claim.
[[noreturn]] void watch(HANDLE parent, HANDLE quiet) {
  // When both are signalled the lower index is reported: the program sets
  // the event before it ends.
  const HANDLE both[] = {quiet, parent};
  DWORD woke = WaitForMultipleObjects(2, both, FALSE, INFINITE);
  if (woke == WAIT_FAILED) {
    // No event after all: only the program's end is left to watch.
    woke =
        WaitForSingleObject(parent, INFINITE) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + 1 : WAIT_OBJECT_0;
  }
  if (woke != WAIT_OBJECT_0) {
    // Ended without a word: whatever ended it must not find the desktop open.
    set_screen_saver_running(false);
    LockWorkStation();  // fails under Wine, which has no lock of its own
  }
  ExitProcess(0);
}

}  // namespace

void run_if_watchdog() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  if (!(startup.dwFlags & STARTF_USESTDHANDLES) || !is_program_parent(startup.hStdInput)) return;
  watch(startup.hStdInput, startup.hStdOutput);
}

void Watchdog::start() {
  if (running()) return;
  if (!timer_window_ &&
      register_window_class(GetModuleHandleW(nullptr), {.name = kTimerClass, .proc = timer_proc})) {
    timer_window_.reset(CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    if (timer_window_)
      SetWindowLongPtrW(timer_window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  // The start waits for a timer, which the thread gets only after every
  // pending WM_PAINT: the cover that Lock has just shown is painted first.
  pending_ =
      timer_window_ && SetTimer(timer_window_.get(), kStartTimer, USER_TIMER_MINIMUM, nullptr) != 0;
  if (!pending_ && leaving_gone()) launch();  // no timer: at once
}

LRESULT CALLBACK Watchdog::timer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Watchdog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message != WM_TIMER || wparam != kStartTimer || !self)
    return DefWindowProcW(hwnd, message, wparam, lparam);
  // A WM_TIMER that another program posted starts nothing that was not asked
  // for.
  if (!self->pending_) {
    KillTimer(hwnd, kStartTimer);
    return 0;
  }
  if (!self->leaving_gone()) return 0;  // the timer comes again
  KillTimer(hwnd, kStartTimer);
  self->pending_ = false;
  // Wine sends a thread's painting to the screen when the thread waits for
  // messages, which creating a process is not: one such wait, returning at
  // once, comes first.
  MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
  self->launch();
  return 0;
}

// A dismissed watchdog ends within moments; one that takes too long is ended
// (it has been dismissed: nothing is lost), so that two never run.
bool Watchdog::leaving_gone() {
  if (!leaving_) return true;
  if (WaitForSingleObject(leaving_.get(), 0) == WAIT_TIMEOUT) {
    if (GetTickCount() - dismissed_at_ < kLeavingWaitMs) return false;
    TerminateProcess(leaving_.get(), 0);
    WaitForSingleObject(leaving_.get(), kLeavingWaitMs);
  }
  leaving_.reset();
  return true;
}

void Watchdog::launch() {
  const std::wstring image = image_of(GetCurrentProcess());
  if (image.empty()) return;

  HANDLE self = GetCurrentProcess();
  KernelHandle quiet(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!quiet) return;
  // Inheritable copies with no more rights than the watchdog needs: to wait
  // on the program, to check which file it runs, and to wait on the event.
  HANDLE duplicate = nullptr;
  DuplicateHandle(self, self, self, &duplicate, SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                  TRUE, 0);
  const KernelHandle parent_for_child(duplicate);
  duplicate = nullptr;
  DuplicateHandle(self, quiet.get(), self, &duplicate, SYNCHRONIZE, TRUE, 0);
  const KernelHandle quiet_for_child(duplicate);
  if (!parent_for_child || !quiet_for_child) return;

  // Exactly these two are inherited, whatever else the process holds.
  HANDLE inherited[] = {parent_for_child.get(), quiet_for_child.get()};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (storage.empty() || !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return;
  PROCESS_INFORMATION started{};
  BOOL created = FALSE;
  if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // No busy cursor over the cover: the watchdog never shows a window.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_FORCEOFFFEEDBACK;
    startup.StartupInfo.hStdInput = parent_for_child.get();
    startup.StartupInfo.hStdOutput = quiet_for_child.get();
    startup.lpAttributeList = attributes;
    // The program file alone: no argument, so no password and no switch.
    std::wstring command = L"\"" + image + L"\"";
    created = CreateProcessW(image.c_str(), command.data(), nullptr, nullptr, TRUE,
                             EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                             &started);
  }
  DeleteProcThreadAttributeList(attributes);
  if (!created) return;
  const KernelHandle thread(started.hThread);  // not needed: closed on return
  process_.reset(started.hProcess);
  quiet_ = std::move(quiet);
}

void Watchdog::dismiss() {
  if (pending_) {
    pending_ = false;
    KillTimer(timer_window_.get(), kStartTimer);
  }
  if (!process_) return;
  SetEvent(quiet_.get());
  quiet_.reset();
  leaving_ = std::move(process_);
  dismissed_at_ = GetTickCount();
}

bool Watchdog::running() {
  if (pending_) return true;
  if (!process_) return false;
  if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) return true;
  forget_ended();
  return false;
}

void Watchdog::forget_ended() {
  process_.reset();
  quiet_.reset();
}

}  // namespace holdrim::win
