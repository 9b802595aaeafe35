// TMRend over a window timer of FRMmain. WM_TIMER reaches the main window,
// which passes it on to on_timer().
#pragma once

#include <windows.h>

#include "logic/ui.h"

namespace holdrim::win {

class WinTimer final : public Timer {
 public:
  explicit WinTimer(HWND window) : window_(window) {}
  ~WinTimer() override { stop(); }
  WinTimer(const WinTimer&) = delete;
  WinTimer& operator=(const WinTimer&) = delete;

  void set_events(TimerEvents* events) { events_ = events; }

  void start(int interval_ms) override;
  void stop() override;

  // WM_TIMER of the main window.
  void on_timer(UINT_PTR id);

 private:
  static constexpr UINT_PTR kId = 1;
  HWND window_;
  TimerEvents* events_ = nullptr;
  bool running_ = false;
};

}  // namespace holdrim::win
