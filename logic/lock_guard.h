// What holds the lock on systems where the screen-saver call does nothing:
// the task-switching keys held back, the system's own lock after a fault or
// a switch to the secure desktop. Decides when each applies and asks the
// system through the seam.
#pragma once

#include <cstdint>

#include "logic/ui.h"

namespace holdrim {

class LockGuard {
 public:
  LockGuard(System& system, EventLog& events) : system_(system), events_(events) {}

  // The lock screen came up (Lock) and stays until the successful Unlock.
  void on_lock_shown();
  // Disable and Enable: the keys are held back in between too, so that the
  // Disable button shows something real on every system.
  void on_disable();
  void on_enable();
  // Every way out, the successful Unlock and the program's end: nothing
  // stays held.
  void release();

  // Once a second while locked, and when the system reports a desktop
  // switch: Ctrl+Alt+Del took the input to the secure desktop, so the
  // system's own lock should meet whoever pressed it. When the system's lock
  // fails it is tried once more when the default desktop has the input again;
  // after that the program simply stays locked.
  void check_desktop();
  // Once a tick (TMRend): a tick that comes much later than its interval
  // says the program stood still meanwhile (suspended, or starved of time),
  // long enough for Windows to have removed the keyboard hook, which is then
  // made again.
  void on_tick();

  bool lock_shown() const { return lock_shown_; }
  // The task-switching keys should be held back, and the hook that holds
  // them could not be put in place.
  bool keys_failed() const { return keys_held_ && system_.task_keys_failed(); }
  // Locked, and the access rules of the program or of one of its threads
  // could not be set.
  bool rules_failed() const { return lock_shown_ && system_.access_rules_failed(); }

 private:
  void update();

  System& system_;
  EventLog& events_;
  bool lock_shown_ = false;
  bool disabled_ = false;
  bool keys_held_ = false;
  bool hotkeys_off_ = false;        // the accessibility hotkeys
  std::uint64_t last_tick_ms_ = 0;  // or when the keys went on, whichever came last
  bool away_ = false;               // another desktop had the input at the last check
  bool retry_when_back_ = false;    // the system's lock failed while away
};

}  // namespace holdrim
