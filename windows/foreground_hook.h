// Tells when a window of another program takes the keyboard
// (EVENT_SYSTEM_FOREGROUND), for as long as the hook lives.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// The event comes out of context, with no pointer of ours, so one hook at a
// time is told: the one started last.
class ForegroundHook {
 public:
  // on_change(context) is called for each change.
  ForegroundHook(void (*on_change)(void* context), void* context)
      : on_change_(on_change), context_(context) {}
  ~ForegroundHook();
  ForegroundHook(const ForegroundHook&) = delete;
  ForegroundHook& operator=(const ForegroundHook&) = delete;

  // From now on this hook is the one told; hooks the event the first time.
  void start();

 private:
  static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                DWORD thread, DWORD time);

  void (*on_change_)(void* context);
  void* context_;
  WinEventHook hook_;
  static ForegroundHook* watching_;
};

}  // namespace holdrim::win
