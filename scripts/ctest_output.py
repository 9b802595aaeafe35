#!/usr/bin/env python3
"""Passes ctest's output through, line by line, with each test's result line
fitted to the terminal, and notes the run's counts.

    ctest ... | python3 scripts/ctest_output.py COUNTS_FILE

ctest pads every test's name with dots to the width of the longest name (some
parameterised unit tests have names of over 300 characters), so that each
result line is as wide as the widest. Here the dots are cut to fit: on a
terminal the line is at most its width (a name too long for it is shortened,
as it is in the line that starts the test; the list of failures ctest prints
at the end names it whole); elsewhere names
are padded to a column of 60 characters, longer ones followed by three dots.
Every other line is passed as it is.

COUNTS_FILE gets three lines: the tests that passed, those that failed, and
the names of the failed ones, separated by spaces. A run that ended before
its summary line (no test found, say) counts as one failure."""

import re
import shutil
import sys

RESULT = re.compile(r"^(?P<head>\s*\d+/\d+ Test\s+#\d+: )(?P<name>\S+) \.+(?P<tail>.*)$")
SUMMARY = re.compile(r"tests passed, (\d+) tests? failed out of (\d+)")
START = re.compile(r"^\s*Start\s+\d+: \S+$")
FAILED_ENTRY = re.compile(r"^\s*\d+ - (\S+) \(")
NAME_COLUMN = 60


def fit(line, width):
    match = RESULT.match(line)
    if not match:
        if width is not None and len(line) > width and START.match(line):
            return line[:width - 1] + "…"
        return line
    head, name, tail = match["head"], match["name"], " " + match["tail"].lstrip()
    if width is None:
        dots = max(NAME_COLUMN - len(name), 3)
        return f"{head}{name} {'.' * dots}{tail}"
    room = width - len(head) - len(tail) - 1
    if room - len(name) >= 3:
        return f"{head}{name} {'.' * min(room - len(name), max(NAME_COLUMN - len(name), 3))}{tail}"
    if room >= 8:
        return f"{head}{name[:room - 2]}…{tail}"
    return line[:width]


def main():
    counts_path = sys.argv[1] if len(sys.argv) > 1 else None
    width = shutil.get_terminal_size().columns if sys.stdout.isatty() else None
    passed = failed = None
    failed_names = []
    in_failed_list = False
    for line in sys.stdin:
        line = line.rstrip("\n")
        summary = SUMMARY.search(line)
        if summary:
            failed, total = int(summary[1]), int(summary[2])
            passed = total - failed
        if line.startswith("The following tests FAILED:"):
            in_failed_list = True
        elif in_failed_list:
            entry = FAILED_ENTRY.match(line)
            if entry:
                failed_names.append(entry[1])
            else:
                in_failed_list = False
        print(fit(line, width), flush=True)
    if counts_path:
        if passed is None:
            passed, failed = 0, 1
        with open(counts_path, "w", encoding="utf-8") as f:
            f.write(f"{passed}\n{failed}\n{' '.join(failed_names)}\n")


if __name__ == "__main__":
    main()
