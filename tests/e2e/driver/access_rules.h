// The access rules (DACL) of the program's processes and their threads, as
// another program of the user reads them.
#pragma once

#include <windows.h>

#include "tests/e2e/driver/json.h"

namespace hr2drive {

// "user": the user the driver runs as; "processes": the process `pid` and every process it started
// that still runs (the program's watchdog), each with its owner, its rules and those of each of its
// threads. A rule: "sid", "allow" (false: a deny entry), "mask".
void put_access_rules(Json& j, DWORD pid);

}  // namespace hr2drive
