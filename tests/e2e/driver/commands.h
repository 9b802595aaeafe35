// The driver's commands, by name: each looks at or drives the program and
// adds what it found to the answer.
#pragma once

#include "tests/e2e/driver/args.h"
#include "tests/e2e/driver/json.h"

namespace hr2drive {

// Runs the command args[0] with its arguments; fills j's members after "ok".
// Throws Failure when the command is unknown or fails.
void run_command(const Args& args, Json& j);

}  // namespace hr2drive
