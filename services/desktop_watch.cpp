#include "services/desktop_watch.h"

#include "win32/system_dll.h"

namespace holdrim::win {

namespace {

#ifndef EVENT_SYSTEM_DESKTOPSWITCH
constexpr DWORD EVENT_SYSTEM_DESKTOPSWITCH = 0x0020;
#endif

SystemEvents* g_events = nullptr;  // one watch per program, on the main thread

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD, DWORD) {
  if (event == EVENT_SYSTEM_DESKTOPSWITCH && g_events) g_events->on_desktop_switch();
}

}  // namespace

DesktopWatch::DesktopWatch(SystemEvents& events) {
  g_events = &events;
  hook_.reset(SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH, EVENT_SYSTEM_DESKTOPSWITCH, nullptr,
                              on_event, 0, 0, WINEVENT_OUTOFCONTEXT));
}

DesktopWatch::~DesktopWatch() { g_events = nullptr; }

// The event came with Windows 8 (6.2). The version is the system's own, from
// ntdll: what GetVersionEx says depends on the program's manifest.
bool DesktopWatch::reports_switches() const {
  if (!hook_) return false;
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto get_version = loaded_function<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!get_version || get_version(&version) != 0) return false;
  return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 2);
}

}  // namespace holdrim::win
