// What the program's own message loop knows of the thread's queue.
//
// The loop takes every message with no filter, and the system hands out a
// WM_TIMER only when no window of the thread waits to be painted: paints come
// first, in Windows and in Wine alike. So while the program's own loop
// dispatches a timer message, nothing of the thread waits to be painted, and
// the tick need not ask the window server. A modal loop (a box, a menu) may
// take messages with a filter, and tells nothing.
#pragma once

#include <windows.h>

#include <utility>

namespace holdrim::win {

class OwnLoopTimer {
 public:
  // Around the program's own loop's dispatch of a message (its own, or the
  // main window's dialog manager's).
  static void dispatching(const MSG& msg) { flag() = msg.message == WM_TIMER; }
  static void dispatched() { flag() = false; }
  // true once, in the handling of a timer message the program's own loop
  // took: a second call, or one in a modal loop that handling opened, is
  // false.
  static bool take() { return std::exchange(flag(), false); }

 private:
  static bool& flag() {
    static bool taken_by_own_loop = false;
    return taken_by_own_loop;
  }
};

}  // namespace holdrim::win
