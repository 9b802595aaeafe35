// Drops forged timer messages in every message loop of the thread.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// A WM_TIMER whose lParam is not 0 names a timer procedure, which dispatching
// the message calls; Wine calls it whoever posted the message. The program
// sets no timer procedure, so every such message comes from another program,
// which could have the program jump to any address it likes. A message hook
// of the thread turns them into WM_NULL in every loop: the program's own and
// the modal loops of message boxes and choosers, which the program does not
// run itself. Installed while the object lives.
class TimerFilter {
 public:
  TimerFilter();

  static bool forged(const MSG& msg) { return msg.message == WM_TIMER && msg.lParam != 0; }

 private:
  static LRESULT CALLBACK on_get_message(int code, WPARAM wp, LPARAM lp);
  WindowsHook hook_;
};

}  // namespace holdrim::win
