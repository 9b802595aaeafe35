// The watchdog: a second process of the same program file that waits on the
// program while it is locked. When the program ends without having dismissed
// it first (ended from outside, or by a fault that no handler inside the
// process sees: a fail-fast, a stack overflow, heap corruption), the watchdog
// switches the Ctrl+Alt+Del suppression off and asks for the system's own
// lock, then ends.
//
// What makes a process a watchdog is what only the program hands it, by
// inheritance: as its standard input a handle of its parent process, which
// must be a running copy of the same program file, and as its standard output
// an event that the program sets for an end of its own choosing. The command
// line plays no part (the whole of it is the password): a copy that anyone
// else starts is handed no such thing, or nothing that passes the checks, and
// starts as the program itself.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// First thing in wWinMain. In a watchdog it does the watchdog's work and
// ends the process without returning; in every other copy it returns at once
// and has changed nothing.
void run_if_watchdog();

// The program's side: starts, dismisses and watches its watchdog.
class Watchdog {
 public:
  // Going, it leaves a running watchdog running: only dismiss() is an end of
  // the program's choosing.
  Watchdog() = default;

  // Starts one once the thread's pending painting is done (see watchdog.cpp),
  // unless one runs or is about to start.
  void start();
  void dismiss();
  // About to start, or started and not ended since.
  bool running();
  // The running watchdog's process, for the message loop to wait on; null
  // when none runs.
  HANDLE process() const { return process_.get(); }
  // The message loop saw process() end: it is let go of, so that the loop
  // does not see the same end again.
  void forget_ended();

 private:
  static LRESULT CALLBACK timer_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool leaving_gone();
  void launch();

  Window timer_window_;  // message-only, for the deferred start
  bool pending_ = false;
  KernelHandle process_;  // the running watchdog
  KernelHandle quiet_;    // set: the program's own end, the watchdog ends quietly
  // A dismissed watchdog that may still be on its way out: the next one
  // starts only once it has gone, so that two never run.
  KernelHandle leaving_;
  DWORD dismissed_at_ = 0;  // GetTickCount
};

}  // namespace holdrim::win
