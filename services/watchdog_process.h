// The watchdog's own process: a second process of the same program file that
// watches the program while it is locked. When the program ends without
// having been unlocked (ended from outside, or by a fault that no handler
// inside the process sees: a fail-fast, a stack overflow, heap corruption),
// or stops beating (suspended, stopped in a debugger), the watchdog ends it
// if it still runs, switches the Ctrl+Alt+Del suppression off and asks for
// the system's own lock, then starts the program again, locked at once from
// the lock's record, and watches that one as its own.
//
// A copy handed a block whose parent fails the checks switches the
// suppression off, asks for the system's lock and ends, having resumed
// nothing.
#pragma once

#include <optional>

#include "logic/lock_record.h"
#include "services/watchdog_start.h"

namespace holdrim::win {

// What a program that its watchdog started again takes up.
struct Resumed {
  LockRecord record;  // with a password: no other is resumed
  WatchdogLink watchdog;
};

// First thing in wWinMain. In a watchdog it does the watchdog's work and ends
// the process without returning. In a program its watchdog started again it
// returns what that program takes up. In every other copy it returns nothing
// at once and has changed nothing.
std::optional<Resumed> take_handover();

}  // namespace holdrim::win
