// The watchdog's own process: a second process of the same program file that
// watches the program while it is locked. When the program ends without
// having been unlocked (ended from outside, or by a fault that no handler
// inside the process sees: a fail-fast, a stack overflow, heap corruption),
// or stops beating (suspended, stopped in a debugger), the watchdog ends it
// if it still runs, switches the Ctrl+Alt+Del suppression off and asks for
// the system's own lock, then becomes the program itself, locked at once
// from the lock's record: its cover is up before anything is started, and
// the watchdog it then starts watches it in turn.
//
// A copy handed a block whose parent fails the checks switches the
// suppression off, asks for the system's lock and ends, having resumed
// nothing.
#pragma once

#include <optional>

#include "logic/events.h"
#include "logic/lock_record.h"

namespace holdrim::win {

// First thing in wWinMain. In a watchdog it does the watchdog's work: it
// ends the process when the lock is over, and returns the record to take the
// lock up with when the program is lost. In every other copy it returns
// nothing at once and has changed nothing.
struct TakenOver {
  LockRecord record;
  // The program's loss, for the event log once the lock is up again: the
  // record must not hold the cover up.
  EventRecord lost;
};
std::optional<TakenOver> take_handover();

}  // namespace holdrim::win
