// Keeps a watchdog beside the program exactly while it is locked, so that no
// end of the program leaves the desktop open: asked for at Lock, once the
// cover is up; dismissed at the unlock and at an end the program chose;
// started again, with the system's own lock asked for, when it ends while
// locked. Unlocked, nothing runs beside the program.
#pragma once

#include "logic/ui.h"

namespace holdrim {

class WatchdogKeeper {
 public:
  explicit WatchdogKeeper(System& system) : system_(system) {}

  // Lock, after the cover is shown.
  void on_lock_shown();
  // The right password: the lock is over.
  void on_unlock();
  // The program asked for a log-off or a reboot.
  void on_end_asked() { end_asked_ = true; }
  // The program is about to end by its own hand. Unlocked no watchdog runs
  // (the unlock dismissed it). Locked, only the session's real end after a
  // log-off or reboot the program asked for dismisses it; any other end
  // (whatever reached Exit) leaves it to hand the desktop to the system's
  // lock.
  void before_end();

  // TMRend's tick, which runs while locked.
  void on_tick();
  // The message loop saw the watchdog's process end.
  void on_ended();

 private:
  void check();

  System& system_;
  bool locked_ = false;
  bool end_asked_ = false;
  bool lost_ = false;                  // the system's lock was asked for this loss
  bool restarted_since_tick_ = false;  // a watchdog that keeps ending restarts once a tick
};

}  // namespace holdrim
