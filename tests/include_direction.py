#!/usr/bin/env python3
"""Who may include whom: the direction of the source, checked file by file.

The logic is portable and sees nothing but itself; the Win32 helpers build on
the logic; the services and the windows on both; main.cpp puts everything
together; the tests and tools see what they test or drive, no more. Every
target has the source root on its include path, so the compiler would take an
include against that direction: this check refuses it instead, in every .h
and .cpp of the tree, headers that no .cpp of their folder includes too.

An include of one of the program's own files names it from the source root
("logic/ui.h", never "ui.h" or "../logic/ui.h"), so a file reads the same
wherever it is opened and the table below is all there is to know.

  python3 tests/include_direction.py [SOURCE_ROOT]

prints every include against the table and exits 1, or exits 0 when there is
none. A new folder needs its row here before any of its files is accepted.
"""

import os
import posixpath
import re
import sys
from pathlib import Path

# Each row: a folder (ending in "/") or a file of the source tree, and the
# folders and files its files may include. A file's row is the longest that
# contains it.
MAY_INCLUDE = {
    "logic/": ["logic/"],
    "win32/": ["win32/", "logic/"],
    "services/": ["services/", "win32/", "logic/"],
    "windows/": ["windows/", "win32/", "logic/", "resources/resource.h"],
    "resources/": [],
    "main.cpp": ["services/", "windows/", "win32/", "logic/"],
    "tests/unit/": ["tests/unit/", "logic/"],
    "tests/fuzz/": ["logic/"],
    # The tools that look at the program from outside see the control ids,
    # never the windows that own them.
    "tests/e2e/driver/": ["tests/e2e/driver/", "tests/support/", "win32/", "logic/",
                          "windows/window_ids.h"],
    "bench/": ["tests/support/", "win32/", "logic/", "windows/window_ids.h"],
    # What only the tests and tools use, kept out of the program's folders.
    "tests/support/": ["win32/", "logic/"],
    "tests/e2e/crypto_check/": ["services/", "logic/"],
    "tests/e2e/handle_check/": ["win32/"],
    "tests/fixtures/pictures/": ["windows/", "win32/", "logic/"],
    # The build's own headers (the clang-cl check's), which include nothing.
    "cmake/": [],
}

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp"}
# Build trees, the release package and version control hold no source.
SKIPPED_DIRS = {".git", "build", "dist"}
INCLUDE = re.compile(r'^\s*#\s*include\b\s*(.*)$')
INCLUDED = re.compile(r'^([<"])([^>"]+)[>"]')


def rule_for(path):
    """The row of MAY_INCLUDE that governs `path`, or None."""
    best = None
    for who in MAY_INCLUDE:
        if (path == who or (who.endswith("/") and path.startswith(who))) and (
                best is None or len(who) > len(best)):
            best = who
    return best


def allowed(rule, target):
    return any(target == seen or (seen.endswith("/") and target.startswith(seen))
               for seen in MAY_INCLUDE[rule])


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_DIRS)
        for name in sorted(filenames):
            if Path(name).suffix in SOURCE_SUFFIXES:
                yield Path(dirpath, name).relative_to(root).as_posix()


def problems_of(root, path):
    """What is wrong with the includes of `path` (relative to `root`)."""
    rule = rule_for(path)
    if rule is None:
        return [f"{path}: no row in MAY_INCLUDE ({Path(__file__).name}) for its folder"]
    found = []
    folder = posixpath.dirname(path)
    text = (root / path).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        directive = INCLUDE.match(line)
        if not directive:
            continue
        where = f"{path}:{number}"
        included = INCLUDED.match(directive.group(1))
        if not included:
            found.append(f"{where}: an include this check cannot read: {line.strip()}")
            continue
        quoted, name = included.group(1) == '"', included.group(2)
        # What the compiler would open: for a quoted name the including file's
        # own folder first, then the source root; a name in angle brackets
        # goes straight to the include path, which holds the source root.
        beside = posixpath.normpath(posixpath.join(folder, name)) if quoted else None
        from_root = posixpath.normpath(name)
        if (beside is not None and beside != from_root and not beside.startswith("..")
                and (root / beside).is_file()):
            found.append(f"{where}: \"{name}\" is {beside}: name it from the source root")
            target = beside
        elif (root / from_root).is_file() and not from_root.startswith(".."):
            target = from_root
            if from_root != name:
                found.append(f"{where}: \"{name}\" is {from_root}: name it so")
        else:
            if ".." in Path(name).parts:
                found.append(f"{where}: \"{name}\" climbs out of its folder")
            continue  # a system or generated header
        if not allowed(rule, target):
            found.append(f"{where}: {rule} may not include {target}")
    return found


def check(root):
    root = Path(root)
    found = []
    for path in source_files(root):
        found += problems_of(root, path)
    return found


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    found = check(root)
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} include(s) against the direction of the source or unnamed; "
              f"the table is MAY_INCLUDE in tests/{Path(__file__).name}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
