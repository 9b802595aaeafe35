#!/usr/bin/env python3
"""Holdrim2's speed, footprint and endurance, measured against a floor program.

    python3 bench/run.py [PAIRS] [--cycles N] [--applies N] [--idle-seconds S]
                         [--idle-pairs N] [--largest WxH] [--guess-seconds S]
                         [--windows VERSION] [--no-write]

After a build (scripts/build.sh), one Wine prefix and one virtual X display
hold the whole run. The floor (bench/minimal.cpp, built in the same run) does
the least a program of this kind does: a Yes/No message box in the start-up
notice's style straight from WinMain, then a small window with one Lock button
that shows a black full-screen popup, which a mouse move answers by bringing
the small window back above it. It carries holdrim2's manifest (common
controls version 6, DPI awareness), so that its box and button look as
holdrim2's do; the plain floor (minimal_plain.exe) is the same program without
it, measured in the same runs and shown beside the figures.

PAIRS times (15 unless given) holdrim2 and the two floors run one after the
other, one program at a time, and each run measures:
  start     process start to its message box visible and painted
  lock      a click on Lock to the whole screen black (its pixels)
  prompt    a mouse move over the cover to the prompt painted over it
  peak      peak resident memory (VmHWM) after the lock and the prompt, and
            beside it holdrim2's watchdog's, the second process that runs
            while locked
The times are taken inside the Wine session by bench/timer.cpp (hr2bench.exe),
which makes the click or move itself and polls the screen every millisecond.

Then, once per program (--idle-pairs), idle: CPU time, context switches and
wake-ups (see idle_sample) of every thread of the program over --idle-seconds
(30), unlocked and then locked; beside the floor's, hr2bench runs a window with
nothing but a one-second timer, which is what the goal allows on top of the
floor. Then
holdrim2 alone: --kills (5) times locked and its Wine process killed (SIGKILL),
the time until the screen is covered again by the program its watchdog starts
again, and until the watchdog asks for the system's lock (Wine's relay trace of
LockWorkStation); --freezes (3) times locked and its Wine process frozen
(SIGSTOP) with another program's topmost window shown at once over the cover,
the time until the cover is back above it; peak memory with the largest picture it accepts (generated,
1-bit, --largest, 8192x8192 by default) and after a refused one
(tests/fixtures/pictures/broken/huge.bmp); and endurance: --cycles (1000) lock
and unlock cycles (the right password into TXTpwd1, Unlock, OK, Lock) and
--applies (200) Apply cycles with a picture chosen, with what can be counted
before and after (see counts()); and guessing: wrong passwords typed into the
prompt as fast as xdotool types them for --guess-seconds (60), and how many
of them were checked, beside the bound of the wait schedule for the first
minute and the first hour.

With --windows (winecfg's name: win7, win10), Wine reports that version of
Windows to the programs for the whole run instead of its default, Windows 7:
where the system has an event for a switch of the input desktop (Windows 8
and later), holdrim2's locked tick does not look at the desktop itself.

Prints every figure's medians, min and max, the median of the per-pair ratio
and difference, and its goal, met or missed; writes build/bench.json and the
results table in docs/BENCHMARK.md between its marker comments (not with
--no-write; --no-readme, its former name, is taken too). A missed goal does not
fail the command: the exit code is 0 unless a measurement could not be made.
"""

import argparse
import json
import sys
from pathlib import Path

from measure import PROGRAMS, TOOL, BenchError, harness, measure
from report import build_report, columns_lines, table_lines, version_name, write_table


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("pairs", nargs="?", type=int, default=15)
    p.add_argument("--cycles", type=int, default=1000, help="lock/unlock cycles (0: none)")
    p.add_argument("--applies", type=int, default=200, help="Apply cycles")
    p.add_argument("--kills", type=int, default=5,
                   help="times holdrim2 is killed while locked (0: none)")
    p.add_argument("--freezes", type=int, default=3,
                   help="times holdrim2 is frozen while locked (0: none)")
    p.add_argument("--idle-seconds", type=float, default=30.0)
    p.add_argument("--idle-pairs", type=int, default=1, help="0: no idle figure")
    p.add_argument("--largest", default="8192x8192",
                   help="the largest picture, WxH (0: no picture figures)")
    p.add_argument("--guess-seconds", type=float, default=60.0,
                   help="wrong passwords typed for this long (0: no guessing figure)")
    p.add_argument("--windows", metavar="VERSION[,VERSION]",
                   help="the Windows version Wine reports, by winecfg's name (win7, win10): "
                        "its default (Windows 7 here) unless given; several, comma-separated "
                        "('default' for Wine's own), are measured one run after the other "
                        "and tabled side by side")
    p.add_argument("--no-write", "--no-readme", dest="no_write", action="store_true",
                   help="leave docs/BENCHMARK.md alone")
    p.add_argument("--out", type=Path, default=harness.BUILD_DIR / "bench.json")
    args = p.parse_args(argv)
    args.largest = None if args.largest == "0" else tuple(map(int, args.largest.split("x")))
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    missing = harness.missing_prerequisites()
    for path in [program["exe"] for program in PROGRAMS.values()] + [TOOL]:
        if not path.is_file():
            missing.append(f"{path} (build it with scripts/build.sh)")
    if missing:
        print("the benchmark needs: " + ", ".join(missing), file=sys.stderr)
        return 1
    if not harness.TEMPLATE_PREFIX.is_dir():
        harness.make_template_prefix()

    reports = []
    for version in (args.windows.split(",") if args.windows else [None]):
        run_args = argparse.Namespace(**vars(args))
        run_args.windows = None if version in (None, "", "default") else version
        print(f"--- Wine reporting {run_args.windows or 'its default'}", flush=True)
        try:
            samples, idle, pictures, endure, sizes, kills, freezes, guesses = measure(run_args)
        except (BenchError, harness.HarnessError) as e:
            print(f"the benchmark could not measure: {e}", file=sys.stderr)
            return 1
        reports.append(build_report(run_args, samples, idle, pictures, endure, sizes, kills,
                                    guesses, freezes))
    if len(reports) == 1:
        report = reports[0]
        lines = table_lines(report)
    else:
        report = {"runs": reports, "when": reports[0]["when"], "pairs": args.pairs,
                  "versions": [version_name(r["windows"]) for r in reports]}
        lines = columns_lines(reports)
    print("\n".join([""] + lines))
    out = args.out
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(report, indent=2))
    print(f"written to {out}")
    if not args.no_write:
        write_table(lines, report)
    return 0


if __name__ == "__main__":
    sys.exit(main())
