// The driver's protocol: a command as its fields, its answer as one JSON line
// on stdout.
//
// In serve mode the fields of a command are separated by tabs, with \t, \n,
// \r and \\ escaped, one command a line, until "quit" or the end of the
// input. Every answer carries "ok"; failures carry "error".
#pragma once

#include "tests/e2e/driver/args.h"

namespace hr2drive {

// Answers one command as a JSON line; returns whether it succeeded.
bool answer(const Args& args);

// One command per line on stdin, one answer per line on stdout.
int serve();

}  // namespace hr2drive
