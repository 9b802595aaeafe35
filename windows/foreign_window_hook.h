// Tells when a window of another program takes the keyboard
// (EVENT_SYSTEM_FOREGROUND), and under Wine when another program makes or
// shows a top-level window (EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW), for as
// long as the hook lives. Both come only when something happens: nothing
// wakes the program while the desktop is still.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// The events come out of context, with no pointer of ours, so one hook at a
// time is told: the one started last.
class ForeignWindowHook {
 public:
  using Handler = void (*)(void* context);
  ForeignWindowHook(Handler on_foreground, Handler on_shown, void* context)
      : on_foreground_(on_foreground), on_shown_(on_shown), context_(context) {}
  ~ForeignWindowHook();
  ForeignWindowHook(const ForeignWindowHook&) = delete;
  ForeignWindowHook& operator=(const ForeignWindowHook&) = delete;

  // From now on this hook is the one told; hooks the events the first time.
  void start();

 private:
  static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                DWORD thread, DWORD time);

  Handler on_foreground_;
  Handler on_shown_;
  void* context_;
  WinEventHook foreground_;
  WinEventHook shown_;  // made or shown
  static ForeignWindowHook* watching_;
};

}  // namespace holdrim::win
