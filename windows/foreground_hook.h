// Tells when a window of another program takes the keyboard
// (EVENT_SYSTEM_FOREGROUND), for as long as the hook lives.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "win32/handle.h"

namespace holdrim::win {

// The event comes out of context, with no pointer of ours, so one hook at a
// time is told: the one started last.
class ForegroundHook {
 public:
  explicit ForegroundHook(std::function<void()> on_change) : on_change_(std::move(on_change)) {}
  ~ForegroundHook();
  ForegroundHook(const ForegroundHook&) = delete;
  ForegroundHook& operator=(const ForegroundHook&) = delete;

  // From now on this hook is the one told; hooks the event the first time.
  void start();

 private:
  static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                DWORD thread, DWORD time);

  std::function<void()> on_change_;
  WinEventHook hook_;
  static ForegroundHook* watching_;
};

}  // namespace holdrim::win
