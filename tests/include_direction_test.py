#!/usr/bin/env python3
"""The include check against a small tree: what it must refuse and let pass."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import include_direction  # noqa: E402

# The files the cases include; they include nothing themselves.
TREE = ["logic/controls.h", "logic/ui.h", "win32/dc.h", "windows/window_ids.h",
        "windows/lock_window.h", "../outside.h"]

# (file, its include line, what the check says: a piece of each problem, in
# order; none when the include is good).
CASES = [
    # A header that no .cpp of its folder includes is checked all the same.
    ("win32/mouse_buttons.h", '#include "windows/window_ids.h"',
     ["win32/ may not include windows/window_ids.h"]),
    ("win32/monitors.h", '#include "../windows/window_ids.h"',
     ["is windows/window_ids.h: name it from the source root",
      "win32/ may not include windows/window_ids.h"]),
    ("logic/geometry.h", '#include "controls.h"',
     ["is logic/controls.h: name it from the source root"]),
    ("logic/geometry.h", '#include "logic/controls.h"', []),
    ("logic/geometry.h", '#include "logic/../win32/dc.h"',
     ["is win32/dc.h: name it so", "logic/ may not include win32/dc.h"]),
    ("logic/geometry.h", '  #  include "win32/dc.h"  // spaced out',
     ["logic/ may not include win32/dc.h"]),
    ("logic/geometry.h", '#include "../../outside.h"', ["climbs out of its folder"]),
    ("logic/geometry.h", "#include HOLDRIM_HEADER", ["cannot read"]),
    # The source root is on the include path, so angle brackets reach it too.
    ("bench/timer.cpp", "#include <windows/lock_window.h>",
     ["bench/ may not include windows/lock_window.h"]),
    ("bench/timer.cpp", '#include "windows/window_ids.h"', []),
    ("bench/timer.cpp", "#include <windows.h>", []),
    ("windows/main_window.cpp", '#include "version.h"', []),  # generated
    ("tools/new.cpp", '#include "logic/ui.h"', ["no row in MAY_INCLUDE"]),
]


class IncludeDirectionTest(unittest.TestCase):

    def test_cases(self):
        for path, line, expected in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as tmp:
                root = Path(tmp, "src")
                for name in TREE + [path]:
                    (root / name).parent.mkdir(parents=True, exist_ok=True)
                    (root / name).write_text("#pragma once\n")
                (root / path).write_text(f"// {path}\n#pragma once\n{line}\n")
                problems = include_direction.problems_of(root, path)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, piece in zip(problems, expected):
                    self.assertIn(piece, problem)

    def test_the_tree_is_walked_whole(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for name, text in [("logic/ui.h", '#include "windows/window_ids.h"\n'),
                               ("build/native/logic/x.h", '#include "windows/x.h"\n'),
                               ("windows/window_ids.h", "")]:
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            self.assertEqual(include_direction.check(root),
                             ["logic/ui.h:1: logic/ may not include windows/window_ids.h"])


if __name__ == "__main__":
    unittest.main()
