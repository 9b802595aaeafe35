#include "services/win_system.h"

#include <windows.h>

#include "logic/command_line.h"
#include "logic/geometry.h"
#include "windows/modal_owner.h"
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
}

void WinSystem::log_off() { ExitWindowsEx(EWX_LOGOFF, 0); }

void WinSystem::reboot() {
  enable_shutdown_privilege();
  ExitWindowsEx(EWX_SHUTDOWN | EWX_REBOOT, 0);
}

int WinSystem::message_box(std::string_view text, int style, std::string_view title) {
  if (title.empty()) title = kAppTitle;
  HWND owner = GetActiveWindow();
  ModalOwner keep(owner);
  return MessageBoxW(owner, widen(text).c_str(), widen(title).c_str(), static_cast<UINT>(style));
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

void WinSystem::end_now() { ExitProcess(0); }

}  // namespace holdrim::win
