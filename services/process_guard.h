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
// still made, and access_rules_failed() says so.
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

// The rules could not be set: the process's own at guard_this_process, or
// a thread's since the last guard_threads that set every thread's (which
// takes up any thread left with the ordinary rules before). From any
// thread.
bool access_rules_failed();

// The rules as CreateProcessW takes them, for a copy of the program that
// this one starts (the watchdog, or the program started again): the child
// and its first thread have them from the moment they exist. Set only by the
// child's own first call, they would leave a gap, while the system loads
// it, in which another program that watches for new processes opens it with
// every right and keeps that handle (and through it the handles the child
// holds, the program's with the right to end it among them).
class ChildRules {
 public:
  ChildRules();
  ChildRules(const ChildRules&) = delete;
  ChildRules& operator=(const ChildRules&) = delete;
  // null where the rules could not be made: the child then starts with the
  // ordinary ones and sets its own as it starts.
  SECURITY_ATTRIBUTES* process() { return process_.lpSecurityDescriptor ? &process_ : nullptr; }
  SECURITY_ATTRIBUTES* thread() { return thread_.lpSecurityDescriptor ? &thread_ : nullptr; }

 private:
  SECURITY_DESCRIPTOR process_descriptor_{};
  SECURITY_DESCRIPTOR thread_descriptor_{};
  SECURITY_ATTRIBUTES process_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
  SECURITY_ATTRIBUTES thread_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

}  // namespace holdrim::win
