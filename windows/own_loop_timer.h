// What the program's own message loop knows of a tick it took.
//
// The loop takes every message with no filter, and the system hands out a
// WM_TIMER only when no window of the thread waits to be painted: paints come
// first, in Windows and in Wine alike. So while a tick that the program's own
// loop took is handled, nothing of the thread waits to be painted, and the
// tick need not ask the window server. The loop's wait, just before it took
// the tick, may also have seen the watchdog's process run (main.cpp). A modal
// loop (a box, a menu) may take messages with a filter, waits on no process,
// and tells nothing.
#pragma once

#include <windows.h>

namespace holdrim::win {

class OwnLoopTimer {
 public:
  // Around the program's own loop's dispatch of a message (its own, or the
  // main window's dialog manager's); `watchdog_seen_running`: the wait before
  // it was taken saw the watchdog's process run.
  static void dispatching(const MSG& msg, bool watchdog_seen_running) {
    state() = {msg.message == WM_TIMER ? &msg : nullptr, watchdog_seen_running, false};
  }
  static void dispatched() { state() = {}; }

  // Held while a tick of `hwnd`'s timer `id` is handled: whether the program's
  // own loop took it. A tick handled inside it (in a modal loop it opened)
  // was not, and from then on the rest of the outer one is taken for one
  // that was not either.
  class Tick {
   public:
    Tick(HWND hwnd, UINT_PTR id) {
      State& s = state();
      const bool ours = s.taken && s.taken->hwnd == hwnd && s.taken->wParam == id;
      watchdog_seen_running_ = ours && s.watchdog_seen_running;
      s = {nullptr, false, ours};
    }
    ~Tick() { state().after_paints = false; }
    Tick(const Tick&) = delete;
    Tick& operator=(const Tick&) = delete;
    // The loop's wait saw the watchdog's process run just before it took it.
    bool watchdog_seen_running() const { return watchdog_seen_running_; }

   private:
    bool watchdog_seen_running_ = false;
  };
  // Inside the handling of a tick that the program's own loop took.
  static bool tick_after_paints() { return state().after_paints; }

 private:
  struct State {
    const MSG* taken = nullptr;  // the timer message being dispatched
    bool watchdog_seen_running = false;
    bool after_paints = false;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace holdrim::win
