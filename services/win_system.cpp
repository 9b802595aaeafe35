#include "services/win_system.h"

#include <windows.h>

#include <string>

#include "logic/command_line.h"
#include "logic/geometry.h"
#include "services/command_line.h"
#include "services/fail_closed.h"
#include "services/process_guard.h"
#include "win32/handle.h"
#include "win32/modal_owner.h"
#include "win32/screen_dpi.h"
#include "win32/screen_saver_running.h"
#include "win32/utf.h"

namespace holdrim::win {

// The logic writes message box styles and answers in its own constants; they
// are the system's codes.
static_assert(style::kOk == MB_OK);
static_assert(style::kStop == MB_ICONSTOP);
static_assert(style::kQuestion == MB_ICONQUESTION);
static_assert(style::kInformation == MB_ICONINFORMATION);
static_assert(style::kYesNoStopDefaultNo == (MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2));
static_assert(kAnswerYes == IDYES);

namespace {

// FRMmain's timer for what waits for the painting; TMRend is 1.
constexpr UINT_PTR kAfterPaintTimer = 2;

// Calls whose failure the program lives with are still reported to a
// debugger in debug builds.
void debug_log_failure([[maybe_unused]] const char* call) {
#ifndef NDEBUG
  const DWORD error = GetLastError();
  const std::string line =
      std::string("holdrim2: ") + call + " failed, error " + std::to_string(error) + "\n";
  OutputDebugStringA(line.c_str());
#endif
}

// Rebooting needs the shutdown privilege, which a process holds but does not
// have enabled. Nothing here is checked: a refused reboot shows nothing (and
// is logged in debug builds).
void enable_shutdown_privilege() {
  KernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.put()))
    return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

}  // namespace

// The call's failure changes nothing the program could act on.
void WinSystem::set_key_suppression(bool on) {
  if (!set_screen_saver_running(on))
    debug_log_failure("SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING)");
  note_suppression(on);
}

// Held once the thread's painting is done; let go at once.
void WinSystem::set_task_keys_held(bool on) {
  keys_due_ = on;
  if (on) {
    after_paint();
  } else {
    key_hook_.set(false);
  }
}

bool WinSystem::task_keys_failed() const { return key_hook_.failed(); }

bool WinSystem::access_rules_failed() const { return holdrim::win::access_rules_failed(); }

void WinSystem::remake_task_keys_hook() { key_hook_.remake(); }

// At once: the watchdog's block, written when it starts, says which to
// switch back.
void WinSystem::set_accessibility_hotkeys_off(bool off) {
  hotkeys_due_ = off;
  if (off)
    after_paint();
  else
    hotkeys_back();  // none switched yet, when they were still due: nothing
}

// The system hands out a timer message only once no window of the thread
// waits to be painted. Without the timer, at once.
void WinSystem::after_paint() {
  if (!main_ || !SetTimer(main_, kAfterPaintTimer, USER_TIMER_MINIMUM, nullptr)) hold_keys_if_due();
}

bool WinSystem::on_timer(UINT_PTR id) {
  if (id != kAfterPaintTimer) return false;
  KillTimer(main_, kAfterPaintTimer);
  hold_keys_if_due();  // one that another program posted only comes early
  return true;
}

void WinSystem::hold_keys_if_due() {
  if (hotkeys_due_) {
    hotkeys_due_ = false;
    hotkeys_off();
    watchdog_.hotkeys_changed();  // which it switches back if the program is lost
  }
  if (keys_due_) {
    keys_due_ = false;
    key_hook_.set(true);
  }
  event_log_.start_due();
}

void WinSystem::set_lock_shown(bool shown) { note_lock_shown(shown); }

// Fails (ERROR_CALL_NOT_IMPLEMENTED) under Wine, which has no lock of its own.
bool WinSystem::lock_workstation() { return LockWorkStation() != FALSE; }

bool WinSystem::default_desktop_has_input() const {
  // The secure desktop of Ctrl+Alt+Del (Winlogon) is not the user's to open:
  // failing to open the input desktop means it is another one.
  const Desktop input(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
  if (!input) return false;
  wchar_t name[64] = {};
  DWORD needed = 0;
  const bool is_default = GetUserObjectInformationW(input.get(), UOI_NAME, name,
                                                    sizeof name - sizeof name[0], &needed) &&
                          _wcsicmp(name, L"Default") == 0;
  return is_default;
}

void WinSystem::log_off() {
  if (!ExitWindowsEx(EWX_LOGOFF, 0)) debug_log_failure("ExitWindowsEx(EWX_LOGOFF)");
}

bool WinSystem::session_ending() const { return GetSystemMetrics(SM_SHUTTINGDOWN) != 0; }

void WinSystem::reboot() {
  enable_shutdown_privilege();
  if (!ExitWindowsEx(EWX_SHUTDOWN | EWX_REBOOT, 0)) debug_log_failure("ExitWindowsEx(EWX_REBOOT)");
}

int WinSystem::message_box(std::string_view text, int style, std::string_view title) {
  if (title.empty()) title = kAppTitle;
  HWND owner = GetActiveWindow();
  ModalOwner keep(owner);
  return MessageBoxW(owner, widen(text).c_str(), widen(title).c_str(), static_cast<UINT>(style));
}

SecretText WinSystem::take_command_line() {
  const std::wstring_view line(GetCommandLineW());
  const std::wstring_view tail = line.substr(command_tail_start(line));
  // The system's units, read as the 16 bits they are.
  SecretText password = utf8_secret({reinterpret_cast<const char16_t*>(tail.data()), tail.size()});
  forget_command_line();
  return password;
}

std::uint64_t WinSystem::milliseconds() const { return GetTickCount64(); }

Size WinSystem::screen_size() const {
  return {pixels_to_twips(GetSystemMetrics(SM_CXSCREEN), screen_dpi(LOGPIXELSX)),
          pixels_to_twips(GetSystemMetrics(SM_CYSCREEN), screen_dpi(LOGPIXELSY))};
}

Point WinSystem::cursor_position() const {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

void WinSystem::end_now() {
  // Unlocked, a dismissed watchdog may still be seeing the program off; the
  // end is the program's own, so it goes first. A watchdog that watches (the
  // program is locked) stays, and starts the program again.
  watchdog_.end_dismissed();
  release_held();          // whatever the logic left switched, nothing outlives the program
  event_log_.flush(1000);  // the records of the end, written before the pool's thread goes
  ExitProcess(0);
}

}  // namespace holdrim::win
