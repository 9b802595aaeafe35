#!/usr/bin/env python3
"""Holdrim2's speed and memory goals, measured against a minimal Win32 program.

Both programs run under Wine on a private virtual display, the same way and
in the same session: start, wait for the first window (holdrim2's start-up
notice, the minimal program's question), answer Yes, wait for the main window,
then read the process's resident memory. Each goal is a ratio to the minimal
program built in the same run (bench/minimal.cpp), so it does not depend on
how fast this machine is. The result goes to stdout and build/bench.json.

    python3 bench/run.py [rounds]

Nothing here fails a build: a missed goal is reported, and the exit code is 0
unless the measurement itself could not be made.
"""

import json
import os
import signal
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness  # noqa: E402

IDYES = 6
# Goals: holdrim2 / minimal program.
GOALS = {
    "first_window_time": 1.5,   # start to first window shown
    "main_window_time": 2.0,    # Yes to main window shown
    # resident set once the main window is shown; holdrim2 also loads common
    # controls 6, the common dialogs (and with them the shell) and COM
    "resident_memory": 2.0,
}


def program_pid(session, exe):
    """The Unix pid of the Windows process running exe in this session's prefix.
    `wine prog.exe` is Wine's start.exe, which runs the program as a process
    of its own."""
    prefix = f"WINEPREFIX={session.env['WINEPREFIX']}".encode()
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            cmdline = (proc / "cmdline").read_bytes()
            if exe.name.encode() not in cmdline or b"start.exe" in cmdline:
                continue
            if prefix in (proc / "environ").read_bytes().split(b"\0"):
                return int(proc.name)
        except OSError:
            continue
    raise harness.HarnessError(f"no process runs {exe.name}")


def resident_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise harness.HarnessError(f"no VmRSS for {pid}")


def one_run(session, exe, main_class):
    def boxes():
        return [w for w in session.windows() if w["class"] == harness.MSGBOX_CLASS]

    started = time.monotonic()
    session.launch(exe=exe)
    harness.wait_until(boxes, 60, "the first window", interval=0.01)
    first = time.monotonic() - started
    answered = time.monotonic()
    session.drive("answer", IDYES, 10000)
    harness.wait_until(lambda: [w for w in session.windows() if w["class"] == main_class],
                       60, "the main window", interval=0.01)
    main = time.monotonic() - answered
    time.sleep(1.0)  # let start-up work settle before reading memory
    pid = program_pid(session, exe)
    memory = resident_kib(pid)
    os.kill(pid, signal.SIGKILL)
    session.wait_exit(10)
    return {"first_window_time": first, "main_window_time": main, "resident_memory": memory}


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    missing = harness.missing_prerequisites()
    minimal = harness.WIN64_DIR / "minimal.exe"
    if not minimal.is_file():
        missing.append(f"{minimal} (build it with scripts/build.sh)")
    if missing:
        print("the benchmark needs: " + ", ".join(missing), file=sys.stderr)
        return 1
    if not harness.TEMPLATE_PREFIX.is_dir():
        harness.make_template_prefix()

    programs = {"holdrim2": (harness.WIN64_DIR / "holdrim2.exe", harness.MAIN_CLASS),
                "minimal": (minimal, "Minimal.Window")}
    samples = {name: [] for name in programs}
    with harness.Session("bench") as session:
        for name, (exe, cls) in programs.items():  # one warm-up run each
            one_run(session, exe, cls)
        for _ in range(rounds):  # interleaved, so drift hits both alike
            for name, (exe, cls) in programs.items():
                samples[name].append(one_run(session, exe, cls))

    report = {"rounds": rounds, "metrics": {}}
    print(f"{'metric':<20}{'holdrim2':>12}{'minimal':>12}{'ratio':>8}{'goal':>8}")
    for metric, goal in GOALS.items():
        ours = statistics.median(s[metric] for s in samples["holdrim2"])
        base = statistics.median(s[metric] for s in samples["minimal"])
        ratio = ours / base
        met = ratio <= goal
        report["metrics"][metric] = {"holdrim2": ours, "minimal": base, "ratio": ratio,
                                     "goal": goal, "met": met}
        unit = " KiB" if metric == "resident_memory" else " s"
        print(f"{metric:<20}{ours:>10.3f}{unit[:2]:<2}{base:>10.3f}{unit[:2]:<2}"
              f"{ratio:>8.2f}{goal:>8.2f}  {'met' if met else 'MISSED'}")
    out = harness.BUILD_DIR / "bench.json"
    out.write_text(json.dumps(report, indent=2))
    print(f"written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
