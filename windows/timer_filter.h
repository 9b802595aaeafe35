// Drops forged timer messages in every message loop of the thread.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// A WM_TIMER whose lParam is not 0 names a timer procedure, which dispatching
// the message calls; Wine calls it whoever posted the message (Windows checks
// that the thread set that timer). The program sets no timer procedure, so
// every such message comes from another program, which could have the
// program jump to any address it likes. The program's own loop drops them
// itself (forged()); a message hook of the thread turns them into WM_NULL in
// the loops the program does not run itself: the modal loops of message
// boxes, choosers, menus and window moves.
//
// Under Wine the message hook costs three calls to the wineserver on every
// message retrieved, which is most of what a locked and idle program does
// each second for nothing: no modal loop runs while the program's own loop
// waits. So once a whole tick has passed with nothing but timer messages in
// the program's loop, the filter stands by: the message hook comes out and a
// hook on sent messages goes in, which costs nothing while nothing is sent.
// Every way into a modal loop passes either through the program's loop with
// a message that is not a timer's, or through a message sent to a window of
// the thread (a box or a menu is made with sent messages, and another
// program can only start one by sending): either puts the message hook back
// before the loop can retrieve anything.
class TimerFilter {
 public:
  TimerFilter();  // armed
  ~TimerFilter();
  TimerFilter(const TimerFilter&) = delete;
  TimerFilter& operator=(const TimerFilter&) = delete;

  static bool forged(const MSG& msg) { return msg.message == WM_TIMER && msg.lParam != 0; }

  // The program's own loop, about to dispatch msg, which is not forged.
  void before_dispatch(const MSG& msg);

  // The message hook is in place (for the tests' driver of the program, and
  // for debugging).
  bool armed() const { return static_cast<bool>(message_hook_); }

 private:
  static LRESULT CALLBACK on_get_message(int code, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK on_sent_message(int code, WPARAM wp, LPARAM lp);
  void arm();
  void stand_by();

  WindowsHook message_hook_;  // WH_GETMESSAGE
  WindowsHook sent_hook_;     // WH_CALLWNDPROC, while standing by
  // A message other than a timer's since the last tick.
  bool busy_since_tick_ = true;
};

}  // namespace holdrim::win
