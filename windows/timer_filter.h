// Drops forged timer messages under Wine.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// A WM_TIMER whose lParam is not 0 names a timer procedure, which
// dispatching the message calls. Windows checks that the thread set that
// timer; Wine calls it whoever posted the message (so another program could
// have the program jump to any address it likes), and only there does the
// filter run. The program sets no timer procedure, so such a message is
// forged unless a chooser is open and it is aimed at one of the chooser's
// windows: the file chooser and the colour chooser (and the shell within
// them) keep the timers they set. The program's own loop drops forged
// messages itself (forged()); the modal loops of the system's (message
// boxes, choosers, menus, moves) call a message-filter hook, which the
// program's own loop does not, so the hook costs nothing while the program
// waits in its own loop.
class TimerFilter {
 public:
  TimerFilter();  // the hook, under Wine; nothing on Windows
  TimerFilter(const TimerFilter&) = delete;
  TimerFilter& operator=(const TimerFilter&) = delete;

  static bool forged(const MSG& msg);

  // Held while a chooser is open.
  class ChooserOpen {
   public:
    ChooserOpen();
    ~ChooserOpen();
    ChooserOpen(const ChooserOpen&) = delete;
    ChooserOpen& operator=(const ChooserOpen&) = delete;
  };

 private:
  static LRESULT CALLBACK on_filter(int code, WPARAM wp, LPARAM lp);

  WindowsHook hook_;  // WH_MSGFILTER
};

}  // namespace holdrim::win
