#include "services/desktop_watch.h"

#include "win32/system_version.h"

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
  // Out of context, so on_event runs on this thread and g_events needs no lock.
  hook_.reset(SetWinEventHook(EVENT_SYSTEM_DESKTOPSWITCH, EVENT_SYSTEM_DESKTOPSWITCH, nullptr,
                              on_event, 0, 0, WINEVENT_OUTOFCONTEXT));
}

// The body runs before hook_ is destroyed: an event in between finds null and is dropped.
DesktopWatch::~DesktopWatch() { g_events = nullptr; }

// The event came with Windows 8 (6.2).
bool DesktopWatch::reports_switches() const {
  return hook_ && system_version_at_least(6, 2);
}

}  // namespace holdrim::win
