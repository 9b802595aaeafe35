// What the program's own message loop knows of the thread's queue.
//
// The loop takes every message with no filter, and the system hands out a
// WM_TIMER only when no window of the thread waits to be painted: paints come
// first, in Windows and in Wine alike. So while a tick that the program's own
// loop took is handled, nothing of the thread waits to be painted, and the
// tick need not ask the window server. A modal loop (a box, a menu) may take
// messages with a filter, and tells nothing.
#pragma once

#include <windows.h>

namespace holdrim::win {

class OwnLoopTimer {
 public:
  // Around the program's own loop's dispatch of a message (its own, or the
  // main window's dialog manager's).
  static void dispatching(const MSG& msg) { taken() = msg.message == WM_TIMER ? &msg : nullptr; }
  static void dispatched() { taken() = nullptr; }

  // Held while a tick of `hwnd`'s timer `id` is handled: whether the program's
  // own loop took it. A tick handled inside it (in a modal loop it opened)
  // was not, and from then on the rest of the outer one asks too.
  class Tick {
   public:
    Tick(HWND hwnd, UINT_PTR id) {
      const MSG* msg = taken();
      taken() = nullptr;
      after_paints() = msg && msg->hwnd == hwnd && msg->wParam == id;
    }
    ~Tick() { after_paints() = false; }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;
  };
  static bool tick_after_paints() { return after_paints(); }

 private:
  static const MSG*& taken() {
    static const MSG* by_own_loop = nullptr;
    return by_own_loop;
  }
  static bool& after_paints() {
    static bool value = false;
    return value;
  }
};

}  // namespace holdrim::win
