// The driver's helper programs: other programs the tests need beside
// holdrim2, each a mode of hr2drive.exe that runs until it is ended.
#pragma once

#include <string>

#include "args.h"

namespace hr2drive {

// A top-level window that logs the session-end messages it receives to
// `path`; with `refuse` it answers WM_QUERYENDSESSION with FALSE.
int listen(const std::wstring& path, bool refuse);
// A low-level keyboard hook that logs every key event it sees to `path`.
int keylog(const std::wstring& path);
// intruder X Y W H activate|quiet: a white always-on-top window of another
// program, shown taking the keyboard or not.
int intruder(const Args& args);

}  // namespace hr2drive
