#include "services/win_system.h"

#include <windows.h>

#include "logic/command_line.h"
#include "logic/geometry.h"
#include "services/fail_closed.h"
#include "windows/screen_dpi.h"
#include "windows/utf.h"

namespace holdrim::win {

namespace {

// SPI_SETSCREENSAVERRUNNING. With it on, Windows 95 thinks a screen saver is
// running and ignores Ctrl+Alt+Del; NT-based systems ignore the call.
constexpr UINT kScreenSaverRunning = 97;

// Rebooting needs the shutdown privilege, which a process holds but does not
// have enabled. Nothing is checked: a refused reboot goes unnoticed.
void enable_shutdown_privilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid);
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

}  // namespace

void WinSystem::set_key_suppression(bool on) {
  UINT previous = 0;  // receives the earlier state; never read
  SystemParametersInfoA(kScreenSaverRunning, on ? static_cast<UINT>(-1) : 0, &previous, 0);
  note_suppression(on);
}

void WinSystem::set_task_keys_held(bool on) { key_hook_.set(on); }

void WinSystem::set_lock_shown(bool shown) { note_lock_shown(shown); }

// Fails (ERROR_CALL_NOT_IMPLEMENTED) under Wine, which has no lock of its own.
bool WinSystem::lock_workstation() { return LockWorkStation() != FALSE; }

bool WinSystem::default_desktop_has_input() const {
  // The secure desktop of Ctrl+Alt+Del (Winlogon) is not the user's to open:
  // failing to open the input desktop means it is another one.
  HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (!input) return false;
  wchar_t name[64] = {};
  DWORD needed = 0;
  const bool is_default =
      GetUserObjectInformationW(input, UOI_NAME, name, sizeof name - sizeof name[0], &needed) &&
      _wcsicmp(name, L"Default") == 0;
  CloseDesktop(input);
  return is_default;
}

void WinSystem::log_off() { ExitWindowsEx(EWX_LOGOFF, 0); }

bool WinSystem::session_ending() const { return GetSystemMetrics(SM_SHUTTINGDOWN) != 0; }

void WinSystem::reboot() {
  enable_shutdown_privilege();
  ExitWindowsEx(EWX_SHUTDOWN | EWX_REBOOT, 0);
}

int WinSystem::message_box(std::string_view text, int style, std::string_view title) {
  if (title.empty()) title = kAppTitle;
  return MessageBoxW(GetActiveWindow(), widen(text).c_str(), widen(title).c_str(),
                     static_cast<UINT>(style));
}

std::string WinSystem::command_line() const { return command_tail(narrow(GetCommandLineW())); }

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
  release_held();  // whatever the logic left switched, nothing outlives the program
  ExitProcess(0);
}

}  // namespace holdrim::win
