#include "logic/watchdog_keeper.h"

namespace holdrim {

// A new lock keeps nothing of the last one's losses: a restart left over from
// it must not make this lock's first report wait for a tick.
void WatchdogKeeper::on_lock_shown() {
  locked_ = true;
  lost_ = false;
  restarted_since_tick_ = false;
  system_.start_watchdog();
}

void WatchdogKeeper::on_unlock() {
  locked_ = false;
  system_.dismiss_watchdog();
}

void WatchdogKeeper::before_end() {
  if (!locked_ || !end_asked_ || !system_.session_ending()) return;
  locked_ = false;
  system_.dismiss_watchdog();
}

void WatchdogKeeper::on_tick() {
  restarted_since_tick_ = false;
  check();
}

void WatchdogKeeper::on_ended() {
  if (restarted_since_tick_) return;  // the next tick starts it again
  check();
}

// Whoever ended the watchdog while locked (or kept it from starting) may end
// the program next, and then the desktop would be open: the system's lock is
// asked for at once, Holdrim2 stays locked behind it, and a new watchdog
// takes the old one's place.
void WatchdogKeeper::check() {
  if (!locked_) return;
  if (system_.watchdog_running()) {
    lost_ = false;
    return;
  }
  if (!lost_) {
    lost_ = true;
    system_.lock_workstation();
  }
  restarted_since_tick_ = true;
  system_.start_watchdog();
}

}  // namespace holdrim
