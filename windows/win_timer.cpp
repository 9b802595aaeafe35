#include "windows/win_timer.h"

namespace holdrim::win {

void WinTimer::start(int interval_ms) {
  // SetTimer on an id that runs already replaces it: the interval starts anew.
  SetTimer(window_, kId, static_cast<UINT>(interval_ms), nullptr);
  running_ = true;
}

void WinTimer::stop() {
  KillTimer(window_, kId);
  running_ = false;
}

void WinTimer::on_timer(UINT_PTR id) {
  // A WM_TIMER already queued when the timer stopped is no tick.
  if (id != kId || !running_ || !events_) return;
  events_->on_tick();
}

}  // namespace holdrim::win
