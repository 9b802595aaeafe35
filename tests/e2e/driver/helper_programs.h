// The driver's helper programs: other programs the tests need beside
// holdrim2, each a mode of hr2drive.exe that runs until it is ended.
#pragma once

#include <string>

#include "tests/e2e/driver/args.h"

namespace hr2drive {

// A top-level window that logs the session-end messages it receives to
// `path`; with `refuse` it answers WM_QUERYENDSESSION with FALSE.
int listen(const std::wstring& path, bool refuse);
// A low-level keyboard hook that logs every key event it sees to `path`.
int keylog(const std::wstring& path);
// intruder X Y W H activate|quiet|fight: a white always-on-top window of
// another program, shown taking the keyboard or not; one that fights puts
// itself back on top every 50 ms.
int intruder(const Args& args);
// hold_name NAME KIND: a mutex, an event or a semaphore of that name, held
// until the program is ended (the name by which holdrim2 keeps to one copy a
// session, held by another program).
int hold_name(const std::wstring& name, const std::string& kind);

// Started as holdrim2.exe with no argument, as a stand-in put in the
// program's place: notes beside itself (its own path + ".ran") that it ran,
// and whether it was handed a block of the program's, and ends.
bool is_stand_in();
int stand_in();

}  // namespace hr2drive
