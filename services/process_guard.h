// The access rules of the program's own process and threads. Both the
// program and its watchdog set them first thing, so that another program of
// the same user can neither end, suspend, read nor change them: it may wait
// on them and ask their name and times, and nothing more.
//
// What they hold back where Windows enforces them (a standard user's
// programs, Task Manager's "End task" included, are told "Access denied"):
// terminating or suspending the process or a thread, reading or writing its
// memory, duplicating its handles, starting threads in it, getting or setting
// a thread's context, and giving oneself any of that back by rewriting the
// rules (an Owner Rights entry replaces the owner's implicit right to). The
// system's own account keeps every right, and an administrator, who can take
// any right, is not held back.
//
// Handles opened before, and the ones the program and its watchdog hold of
// each other (from CreateProcess, or a copy of the process's own
// pseudo-handle), keep the rights they were opened with.
#pragma once

#include <windows.h>

namespace holdrim::win {

// This process and each of its threads. Where a call fails the rest are
// still made; nothing is reported.
void guard_this_process();

// The threads that the system or a library started since (COM's, say, for a
// picture), each time the keys are held (the keyboard hook's thread calls
// it as it starts, at Lock and at Disable). A new thread has the system's ordinary rules: the
// token's default rules would reach those too, but they also become the
// rules of whatever else the process makes, the token a child process is
// given included, which the child then could not open.
void guard_threads();

// A thread the program starts, still suspended.
void guard_thread(HANDLE thread);

}  // namespace holdrim::win
