// Tells the logic when the input desktop switches (Ctrl+Alt+Del's secure
// desktop), through EVENT_SYSTEM_DESKTOPSWITCH where the system has it
// (Windows 8 and later). The logic looks once a second on its own on systems
// without the event.
#pragma once

#include <windows.h>

#include "logic/ui.h"
#include "win32/handle.h"

namespace holdrim::win {

class DesktopWatch {
 public:
  // Events arrive on the calling thread, through its message loop.
  explicit DesktopWatch(SystemEvents& events);
  ~DesktopWatch();
  // The system has the event and the watch hears it.
  bool reports_switches() const;
  DesktopWatch(const DesktopWatch&) = delete;
  DesktopWatch& operator=(const DesktopWatch&) = delete;

 private:
  WinEventHook hook_;
};

}  // namespace holdrim::win
