// Keeps a watchdog beside the program exactly while it is locked, so that no
// end of the program leaves the desktop open: asked for at Lock, once the
// cover is up; dismissed at the unlock and at an end the program chose;
// started again, with the system's own lock asked for, when it ends while
// locked. Unlocked, nothing runs beside the program.
//
// While locked the two show each other they are alive: the program beats
// once a tick (and around work that holds its thread up), the watchdog looks
// at the beats about once a second and answers each look. A watchdog that
// stops answering is frozen (suspended, or stopped in a debugger) and is
// replaced like one that ended; the watchdog treats a program that stops
// beating as ended. The watchdog holds the lock's
// record (LockRecord, encoded) to start the program again with: handed over
// at Lock, at each wrong attempt, and whenever the options are applied while
// it runs.
#pragma once

#include <cstdint>
#include <vector>

#include "logic/ui.h"
#include "logic/watchdog.h"

namespace holdrim {

class WatchdogKeeper {
 public:
  // No answer for kSilenceMs while locked (the answers come about once a
  // second): the watchdog is frozen. A new one has kStartUpMs for its first.
  WatchdogKeeper(System& system, Watchdog& watchdog, EventLog& events)
      : system_(system), watchdog_(watchdog), events_(events) {}

  // In place of a fresh lock's count, before the lock is shown again from a
  // record: the losses of that lock so far, the one that brought it here
  // among them.
  void on_resume(const Losses& losses);
  // The budget as the policy has it now; the default's until then.
  void set_budget(const RestartBudget& budget) { budget_ = budget; }
  // Lock, after the cover is shown, with the lock's record. A fresh lock's
  // restart budget is whole.
  void on_lock_shown(std::vector<std::uint8_t> record);
  // A newer record (a wrong attempt, the options applied): the watchdog
  // keeps it. Unlocked no watchdog runs, and nothing happens.
  void on_record(std::vector<std::uint8_t> record);
  // The program's thread is about to be held up (the slow hash, a picture's
  // load), which on a loaded machine can outlast the watchdog's patience: a
  // beat now, and beats on their own until idle().
  void busy();
  // It is no longer: a beat, and the beats are the ticks' again.
  void idle();
  // The right password: the lock is over.
  void on_unlock();
  // The program asked for a log-off or a reboot.
  void on_end_asked() { end_asked_ = true; }
  // The program is about to end by its own hand. Unlocked no watchdog runs
  // (the unlock dismissed it). Locked, only the session's real end after a
  // log-off or reboot the program asked for dismisses it; any other end
  // (whatever reached Exit) leaves it to hand the desktop to the system's
  // lock and start the program again.
  void before_end();

  // From Lock to the right password (or the session's end): the logic's own
  // record of the lock the watchdog guards.
  bool guarding() const { return locked_; }
  // This lock's losses, for its record.
  const Losses& losses() const { return losses_; }
  // The restart budget is spent: no new watchdog starts in this lock.
  bool budget_spent() const { return spent_; }

  // TMRend's tick, which runs while locked.
  void on_tick();
  // The message loop saw the watchdog's process end.
  void on_ended();
  // The system goes to sleep (true) or has woken (false): neither side
  // counts the time between as the other's silence.
  void on_sleep(bool asleep);

 private:
  void check();
  void lost();
  void report_spent();
  void started();
  void note_in_record();

  System& system_;
  Watchdog& watchdog_;
  EventLog& events_;
  std::vector<std::uint8_t> record_;  // the last one handed over
  bool locked_ = false;
  bool end_asked_ = false;
  bool busy_ = false;
  bool lost_ = false;     // the system's lock was asked for this loss
  bool silent_ = false;   // the running one was ended for its silence
  bool resumed_ = false;  // the next lock shown is one taken up again
  bool spent_ = false;    // the restart budget
  Losses losses_{};
  RestartBudget budget_;
  bool restarted_since_tick_ = false;  // a watchdog that keeps ending restarts once a tick
  bool answered_ = false;              // the running watchdog has answered once
  std::uint64_t heard_at_ = 0;         // its last answer seen, or its start
};

}  // namespace holdrim
