#!/usr/bin/env python3
"""Holdrim2's speed, footprint and endurance, measured against a floor program.

    python3 bench/run.py [PAIRS] [--cycles N] [--applies N] [--idle-seconds S]
                         [--idle-pairs N] [--largest WxH] [--no-readme]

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
  peak      peak resident memory (VmHWM) after the lock and the prompt
The times are taken inside the Wine session by bench/timer.cpp (hr2bench.exe),
which makes the click or move itself and polls the screen every millisecond.

Then, once per program (--idle-pairs), idle: CPU time, context switches and
wake-ups (see idle_sample) of every thread of the program over --idle-seconds
(30), unlocked and then locked; beside the floor's, hr2bench runs a window with
nothing but a one-second timer, which is what the goal allows on top of the
floor. Then
holdrim2 alone: peak memory with the largest picture it accepts (generated,
1-bit, --largest, 8192x8192 by default) and after a refused one
(tests/fixtures/pictures/broken/huge.bmp); and endurance: --cycles (1000) lock
and unlock cycles (the right password into TXTpwd1, Unlock, OK, Lock) and
--applies (200) Apply cycles with a picture chosen, with what can be counted
before and after (see counts()).

Prints every figure's medians, min and max, the median of the per-pair ratio
and difference, and its goal, met or missed; writes build/bench.json and the
results table in README.md between its marker comments. A missed goal does not
fail the command: the exit code is 0 unless a measurement could not be made.
"""

import argparse
import json
import os
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness  # noqa: E402
from gestures import expand  # noqa: E402

IDYES, IDOK = 6, 1
TOOL = harness.WIN64_DIR / "hr2bench.exe"
PICTURES = harness.SOURCE_DIR / "tests" / "fixtures" / "pictures"
README = harness.SOURCE_DIR / "README.md"
BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"
PASSWORD = "bench"
PROMPT_AT = [(40, 40), (47, 45)]  # over the cover, clear of the picture box
MiB = 1024.0

PROGRAMS = {
    "holdrim2": {"exe": harness.WIN64_DIR / "holdrim2.exe", "args": [PASSWORD],
                 "main": harness.MAIN_CLASS},
    "floor": {"exe": harness.WIN64_DIR / "minimal.exe", "args": [], "main": "Minimal.Window"},
    # The floor without holdrim2's manifest, shown beside the figures: what
    # common controls version 6 and the DPI declaration cost.
    "plain floor": {"exe": harness.WIN64_DIR / "minimal_plain.exe", "args": [],
                    "main": "Minimal.Window"},
}
FLOORS = ("floor", "plain floor")


class BenchError(Exception):
    pass


# --- the tool and the processes ---------------------------------------------------

def tool(session, *args, timeout=60):
    """Runs hr2bench.exe in the session; its one JSON line. Only the first line
    is waited for: a program it starts keeps the inherited output open."""
    proc = subprocess.Popen(["wine", str(TOOL), *map(str, args)], env=session.env,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            cwd=str(session.dir))
    try:
        ready, _, _ = select.select([proc.stdout], [], [], timeout)
        line = proc.stdout.readline() if ready else b""
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(5)
    finally:
        proc.stdout.close()
    if not line:
        raise BenchError(f"hr2bench {args[0]}: no answer in {timeout} s")
    answer = json.loads(line)
    if not answer.get("ok"):
        raise BenchError(f"hr2bench {' '.join(map(str, args))}: {answer.get('error')}")
    return answer


def unix_pid(session, exe):
    """The Unix pid of the Wine process running exe in this session's prefix."""
    prefix = f"WINEPREFIX={session.env['WINEPREFIX']}".encode()
    found = []
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            cmdline = (proc / "cmdline").read_bytes()
            if (exe.name.encode() not in cmdline or b"start.exe" in cmdline
                    or TOOL.name.encode() in cmdline):
                continue
            if prefix in (proc / "environ").read_bytes().split(b"\0"):
                found.append(int(proc.name))
        except OSError:
            continue
    if len(found) != 1:
        raise BenchError(f"{len(found)} processes run {exe.name}")
    return found[0]


def status(pid):
    values = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        values[key] = value.split()
    return values


def kib(pid, key):
    return int(status(pid)[key][0])


class Run:
    """One program started in the session, answered Yes, its window up."""

    def __init__(self, session, name):
        self.session, self.name = session, name
        program = PROGRAMS[name]
        self.exe, self.main_class = program["exe"], program["main"]
        started = tool(session, "start", 30000, self.exe, *program["args"])
        self.start_ms, self.win_pid = started["ms"], started["pid"]
        self.pid = unix_pid(session, self.exe)
        session.drive("answer", IDYES, 10000)
        self.main = harness.wait_until(
            lambda: next((w for w in session.windows() if w["class"] == self.main_class), None),
            30, f"the window of {name}", interval=0.02)

    def lock_point(self):
        if self.name == "holdrim2":
            return self.session.centre("CMDlock")
        button = next(c for c in self.session.children(self.main["hwnd"])
                      if c["class"] == "Button")
        l, t, r, b = button["rect"]
        return (l + r) // 2, (t + b) // 2

    def lock_ms(self):
        return tool(self.session, "black", *self.lock_point(), 10000)["ms"]

    def prompt_ms(self, n=0):
        time.sleep(0.3)  # the cover's own start-up work done
        return tool(self.session, "prompt", self.main_class, *PROMPT_AT[n % 2], 10000)["ms"]

    def stop(self):
        tool(self.session, "stop", self.win_pid)
        harness.wait_until(lambda: not Path(f"/proc/{self.pid}").exists()
                           or status_state(self.pid) == "Z", 20, f"{self.name} to end")


def status_state(pid):
    try:
        return status(pid)["State"][0]
    except (OSError, KeyError, IndexError):
        return "Z"


# --- what is measured -------------------------------------------------------------

def one_pair_run(session, name):
    run = Run(session, name)
    try:
        figures = {"start": run.start_ms, "lock": run.lock_ms(), "prompt": run.prompt_ms()}
        time.sleep(0.3)
        figures["peak"] = kib(run.pid, "VmHWM") / MiB
    finally:
        run.stop()
    return figures


def thread_times(pid):
    """{tid: (cpu seconds, voluntary, nonvoluntary context switches)}"""
    ticks = os.sysconf("SC_CLK_TCK")
    result = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            stat = (task / "stat").read_text()
            fields = stat[stat.rindex(")") + 2:].split()
            cpu = (int(fields[11]) + int(fields[12])) / ticks
            st = {}
            for line in (task / "status").read_text().splitlines():
                key, _, value = line.partition(":")
                st[key] = value.strip()
            result[task.name] = (cpu, int(st["voluntary_ctxt_switches"]),
                                 int(st["nonvoluntary_ctxt_switches"]))
        except (OSError, ValueError, KeyError):
            continue
    return result


def switches(pid):
    """All the context switches of pid's threads so far."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if "ctxt_switches:" in line:  # voluntary and nonvoluntary
                    total += int(line.split(":")[1])
        except (OSError, ValueError):
            continue
    return total


def idle_figures(before, after, elapsed, wakeups):
    threads = []
    for tid, (cpu, vol, invol) in after.items():
        b = before.get(tid, (0.0, 0, 0))
        threads.append({"tid": int(tid), "cpu_s": cpu - b[0], "voluntary": vol - b[1],
                        "nonvoluntary": invol - b[2]})
    voluntary = sum(t["voluntary"] for t in threads)
    nonvoluntary = sum(t["nonvoluntary"] for t in threads)
    cpu = sum(t["cpu_s"] for t in threads)
    return {"seconds": elapsed, "wakeups_per_s": wakeups / elapsed,
            "switches_per_s": voluntary / elapsed, "nonvoluntary_per_s": nonvoluntary / elapsed,
            "cpu_percent": 100.0 * cpu / elapsed,
            "busy_threads": [t for t in threads if t["voluntary"] + t["nonvoluntary"]]}


def idle_sample(pids, seconds, interval=0.005):
    """Each process's threads over `seconds`: CPU time, context switches and
    wake-ups. A wake-up is a run of samples, `interval` apart, in which some
    thread of the process switched: once woken, a thread may switch many times
    before it waits again (under Wine each call that asks the wineserver
    something is a switch), and that is still one wake-up."""
    before = {pid: thread_times(pid) for pid in pids}
    last = {pid: switches(pid) for pid in pids}
    busy = dict.fromkeys(pids, False)
    wakeups = dict.fromkeys(pids, 0)
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        time.sleep(interval)
        for pid in pids:
            now = switches(pid)
            moved = now != last[pid]
            if moved and not busy[pid]:
                wakeups[pid] += 1
            busy[pid], last[pid] = moved, now
    elapsed = time.monotonic() - t0
    return {pid: idle_figures(before[pid], thread_times(pid), elapsed, wakeups[pid])
            for pid in pids}


def tick_pid(session):
    prefix = f"WINEPREFIX={session.env['WINEPREFIX']}".encode()
    for proc in Path("/proc").iterdir():
        try:
            cmdline = (proc / "cmdline").read_bytes()
            if (TOOL.name.encode() in cmdline and b"\0tick\0" in cmdline
                    and b"start.exe" not in cmdline
                    and prefix in (proc / "environ").read_bytes().split(b"\0")):
                return int(proc.name)
        except OSError:
            continue
    raise BenchError("the tick process is not running")


def idle_run(session, name, seconds):
    """The program's threads over `seconds`, first unlocked (its window shown,
    the mouse away from it), then locked. Beside the floor runs hr2bench's
    tick: a window with a one-second timer and nothing else, so that the
    figures say what the one tick a second costs under this Wine."""
    run = Run(session, name)
    ticker = None
    try:
        # Off every window: under Wine a mouse resting on a button has its
        # leaving polled every 10 ms, which is Wine's and no program's.
        session.mouse_move(2, 2)
        if name == "floor":
            ticker = subprocess.Popen(["wine", str(TOOL), "tick", str(int(2 * seconds + 20))],
                                      env=session.env, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
            ready, _, _ = select.select([ticker.stdout], [], [], 30)
            if not ready or not ticker.stdout.readline().startswith(b'{"ok":true'):
                raise BenchError("the tick process did not start")
            tick = tick_pid(session)
        pids = [run.pid] + ([tick] if ticker else [])
        time.sleep(2.0)
        unlocked = idle_sample(pids, seconds)
        run.lock_ms()
        time.sleep(2.0)  # the lock's own work done
        measured = idle_sample(pids, seconds)
        result = measured[run.pid]
        result["unlocked"] = unlocked[run.pid]
        if ticker:
            result["tick"] = measured[tick]
    finally:
        if ticker:
            harness._end_process(ticker)
            ticker.stdout.close()
        run.stop()
    return result


def counts(session, run):
    """What can be counted of the running program. Inside Wine: its top-level
    and child windows and threads (hr2bench counts), and, on Windows only, its
    GDI and USER objects and kernel handles (GetGuiResources,
    GetProcessHandleCount: null under Wine, which implements neither). From
    Linux: the Wine process's open file descriptors (Wine's handles to files,
    sections and the server), its threads and resident memory."""
    c = tool(session, "counts", run.win_pid)
    c.pop("ok")
    st = status(run.pid)
    c["unix_fds"] = len(os.listdir(f"/proc/{run.pid}/fd"))
    c["unix_threads"] = int(st["Threads"][0])
    c["rss_mib"] = int(st["VmRSS"][0]) / MiB
    return c


def growth(before, after):
    return {k: (None if before[k] is None or after[k] is None else after[k] - before[k])
            for k in before}


def largest_bitmap(path, width, height):
    """A 1-bit bitmap of width x height: small on disk, width*height*4 bytes
    once decoded."""
    row = (width + 31) // 32 * 4
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 62 + pixels, 0, 0, 62)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, pixels, 2835, 2835, 2, 0)
    with open(path, "wb") as f:
        f.write(header + info + b"\x00\x00\x00\x00\xff\xff\xff\x00")
        line = (b"\x0f\xf0" * (row // 2 + 1))[:row]
        for _ in range(height):
            f.write(line)


def lock_and_prompt(session):
    """Lock, then a click (a picture may cover the whole screen, and moving
    over it does nothing) to bring the prompt."""
    session.click("CMDlock")
    harness.wait_until(lambda: session.window("lock", visible=True), 30, "FRMlock to show")
    harness.wait_until(lambda: session.window("main", visible=False), 30, "FRMmain to hide")
    session.mouse_click(*PROMPT_AT[0])
    harness.wait_until(lambda: session.window("main", visible=True), 30, "the prompt")
    time.sleep(0.3)


def choose_and_apply(session, path):
    expand(session)
    session.click("CMDbmp")
    session.choose_file(path)
    session.click("CMDapply")


def picture_runs(session, largest):
    results = {}
    work = Path(tempfile.mkdtemp(prefix="bench-pictures-", dir=session.dir))
    big = work / "largest.bmp"
    largest_bitmap(big, *largest)
    run = Run(session, "holdrim2")
    try:
        choose_and_apply(session, big)
        harness.wait_until(lambda: not session.control("CMDapply")["enabled"]
                           or session.window("msgbox"), 120, "Apply of the largest picture")
        if session.window("msgbox"):
            raise BenchError("the largest picture was refused: " + session.msgbox()["text"])
        lock_and_prompt(session)
        results["largest"] = {"size": "%dx%d" % largest, "peak_mib": kib(run.pid, "VmHWM") / MiB,
                              "decoded_mib": largest[0] * largest[1] * 4 / MiB / MiB}
    finally:
        run.stop()
    run = Run(session, "holdrim2")
    try:
        choose_and_apply(session, PICTURES / "broken" / "huge.bmp")
        session.msgbox(30)
        session.answer(IDOK)
        lock_and_prompt(session)
        results["refused"] = {"file": "broken/huge.bmp", "peak_mib": kib(run.pid, "VmHWM") / MiB}
    finally:
        run.stop()
    shutil.rmtree(work, ignore_errors=True)
    return results


def endurance(session, cycles, applies):
    run = Run(session, "holdrim2")
    result = {}
    try:
        tool(session, "cycles", 10, PASSWORD, 10000)  # first-time work done
        before = counts(session, run)
        t0 = time.monotonic()
        tool(session, "cycles", cycles, PASSWORD, 10000, timeout=60 + cycles)
        after = counts(session, run)
        result["lock_unlock"] = {"cycles": cycles, "seconds": time.monotonic() - t0,
                                 "before": before, "after": after,
                                 "growth": growth(before, after)}
        choose_and_apply(session, PICTURES / "good" / "bmp24.bmp")
        harness.wait_until(lambda: not session.control("CMDapply")["enabled"], 30,
                           "the first Apply")
        tool(session, "applies", 10, 10000)
        before = counts(session, run)
        t0 = time.monotonic()
        tool(session, "applies", applies, 10000, timeout=60 + applies)
        after = counts(session, run)
        result["apply"] = {"cycles": applies, "seconds": time.monotonic() - t0,
                           "before": before, "after": after, "growth": growth(before, after)}
    finally:
        run.stop()
    return result


def exe_facts(path):
    objdump = next((t for t in ("x86_64-w64-mingw32-objdump", "objdump") if shutil.which(t)),
                   None)
    dlls = []
    if objdump:
        out = subprocess.run([objdump, "-p", str(path)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        dlls = sorted(set(re.findall(r"DLL Name: (\S+)", out)), key=str.lower)
    return {"bytes": path.stat().st_size, "imports": dlls}


# --- the report -------------------------------------------------------------------

def spread(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def pair_figure(samples, key, goal_kind, goal, floor="floor"):
    ours = [s["holdrim2"][key] for s in samples]
    base = [s[floor][key] for s in samples]
    ratio = statistics.median(a / b for a, b in zip(ours, base))
    diff = statistics.median(a - b for a, b in zip(ours, base))
    met = ratio <= goal if goal_kind == "ratio" else diff <= goal
    return {"holdrim2": spread(ours), "floor": spread(base), "ratio": ratio, "difference": diff,
            "goal": f"<= {goal}x" if goal_kind == "ratio" else f"<= floor + {goal}",
            "met": met}


def build_report(args, samples, idle, pictures, endure, sizes):
    figures = {
        "start to the notice painted (ms)": pair_figure(samples, "start", "ratio", 1.15),
        "Lock click to the screen black (ms)": pair_figure(samples, "lock", "diff", 5),
        "mouse move over the cover to the prompt painted (ms)":
            pair_figure(samples, "prompt", "diff", 2),
        "peak resident memory after lock and prompt (MiB)":
            pair_figure(samples, "peak", "diff", 3),
    }
    plain = {key: pair_figure(samples, key, goal_kind, goal, floor="plain floor")
             for key, goal_kind, goal in (("start", "ratio", 1.15), ("lock", "diff", 5),
                                          ("prompt", "diff", 2), ("peak", "diff", 3))}
    if idle:
        ours = [r["holdrim2"]["wakeups_per_s"] for r in idle]
        base = [r["floor"]["wakeups_per_s"] for r in idle]
        diff = statistics.median(a - b for a, b in zip(ours, base))
        # The one-second tick: what a window with nothing but a one-second
        # timer costs under this Wine, measured beside the floor.
        tick = statistics.median(r["floor"]["tick"]["wakeups_per_s"] for r in idle)
        figures["idle while locked (wake-ups/s)"] = {
            "holdrim2": spread(ours), "floor": spread(base), "ratio": None, "difference": diff,
            "tick_alone": tick,
            "cpu_percent": {"holdrim2": statistics.median(r["holdrim2"]["cpu_percent"]
                                                          for r in idle),
                            "floor": statistics.median(r["floor"]["cpu_percent"] for r in idle)},
            "switches_per_s": {n: statistics.median(r[n]["switches_per_s"] for r in idle)
                               for n in ("holdrim2", "floor")},
            "tick_switches_per_s": statistics.median(r["floor"]["tick"]["switches_per_s"]
                                                     for r in idle),
            "goal": f"<= floor + one tick ({tick:.2f})", "met": diff <= tick * 1.1 + 0.1}
    if idle:
        ours = [r["holdrim2"]["unlocked"]["wakeups_per_s"] for r in idle]
        base = [r["floor"]["unlocked"]["wakeups_per_s"] for r in idle]
        diff = statistics.median(a - b for a, b in zip(ours, base))
        figures["idle unlocked (wake-ups/s)"] = {
            "holdrim2": spread(ours), "floor": spread(base), "ratio": None, "difference": diff,
            "goal": f"<= floor + one tick ({tick:.2f})", "met": diff <= tick * 1.1 + 0.1}
    ours, base = sizes["holdrim2"]["win64"]["bytes"], sizes["floor"]["win64"]["bytes"]
    figures["exe size, 64-bit (KiB)"] = {
        "holdrim2": spread([ours / 1024]), "floor": spread([base / 1024]),
        "ratio": ours / base, "difference": (ours - base) / 1024, "goal": "<= 2.5x",
        "met": ours / base <= 2.5}
    report = {"pairs": args.pairs, "figures": figures, "plain_floor": plain, "idle": idle,
              "pictures": pictures,
              "endurance": endure, "exes": sizes,
              "when": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())}
    if endure:
        ok = True
        for part in endure.values():
            g = part["growth"]
            ok &= all(not g[k] for k in ("top_windows", "child_windows", "threads", "gdi_objects",
                                         "user_objects", "handles", "unix_fds", "unix_threads"))
            ok &= g["rss_mib"] < 1.0
        report["endurance_met"] = ok
    return report


def fmt(value, digits=1):
    return "-" if value is None else f"{value:.{digits}f}"


def table_lines(report):
    lines = ["| figure | holdrim2 median (min-max) | floor median (min-max) | ratio | "
             "difference | goal | |", "|---|---|---|---|---|---|---|"]
    for name, f in report["figures"].items():
        digits = 2 if "wake" in name else 1
        h, b = f["holdrim2"], f["floor"]
        lines.append(
            f"| {name} | {fmt(h['median'], digits)} ({fmt(h['min'], digits)}-"
            f"{fmt(h['max'], digits)}) | {fmt(b['median'], digits)} ({fmt(b['min'], digits)}-"
            f"{fmt(b['max'], digits)}) | {fmt(f['ratio'], 2) + 'x' if f['ratio'] else '-'} | "
            f"{f['difference']:+.{digits}f} | {f['goal']} | {'met' if f['met'] else 'MISSED'} |")
    out = lines + [""]
    plain = report["plain_floor"]
    out.append("Against the same floor without a manifest (minimal_plain.exe: no common "
               "controls version 6, no DPI declaration), in the same runs: start "
               f"{plain['start']['ratio']:.2f}x, Lock {plain['lock']['difference']:+.1f} ms, "
               f"prompt {plain['prompt']['difference']:+.1f} ms, peak memory "
               f"{plain['peak']['difference']:+.1f} MiB; the plain floor itself: start "
               f"{plain['start']['floor']['median']:.1f} ms, peak "
               f"{plain['peak']['floor']['median']:.1f} MiB.")
    idle = report["figures"].get("idle while locked (wake-ups/s)")
    if idle:
        unlocked_cpu = statistics.median(r["holdrim2"]["unlocked"]["cpu_percent"]
                                         for r in report["idle"])
        out.append(f"Idle, over {report['idle'][0]['holdrim2']['seconds']:.0f} s unlocked "
                   f"(the mouse off the windows) and then locked: CPU while locked holdrim2 "
                   f"{idle['cpu_percent']['holdrim2']:.3f} %, floor "
                   f"{idle['cpu_percent']['floor']:.3f} %; unlocked holdrim2 "
                   f"{unlocked_cpu:.3f} %. A wake-up is a run of 5 ms samples "
                   f"(/proc) in which a thread of the process switched; a window with only a "
                   f"one-second timer makes {idle['tick_alone']:.2f}/s here. Context switches "
                   f"per second: holdrim2 {idle['switches_per_s']['holdrim2']:.2f}, floor "
                   f"{idle['switches_per_s']['floor']:.2f}, the one-second timer "
                   f"{idle['tick_switches_per_s']:.2f} (under Wine each call that asks the "
                   f"wineserver something is one), while locked.")
    pics = report["pictures"]
    if pics:
        out.append(f"Peak resident memory with the largest accepted picture "
                   f"({pics['largest']['size']}, {pics['largest']['decoded_mib']:.0f} MiB "
                   f"decoded): {pics['largest']['peak_mib']:.1f} MiB; after a refused one "
                   f"({pics['refused']['file']}): {pics['refused']['peak_mib']:.1f} MiB.")
    for part, e in (report["endurance"] or {}).items():
        g = e["growth"]
        shown = ", ".join(
            f"{k} " + ("n/a" if v is None else
                       f"{'+' if v > 0 else ''}{fmt(v, 2) if k == 'rss_mib' else v}")
            for k, v in g.items())
        out.append(f"Endurance, {e['cycles']} {part.replace('_', '/')} cycles "
                   f"({e['seconds']:.0f} s), growth: {shown} (n/a: not implemented by Wine).")
    if "endurance_met" in report:
        out.append("Endurance goal (no growth of windows, threads, handles or descriptors; "
                   f"resident memory growth < 1 MiB): "
                   f"{'met' if report['endurance_met'] else 'MISSED'}.")
    for name, e in report["exes"].items():
        out.append(f"{name}: 64-bit {e['win64']['bytes'] / 1024:.0f} KiB, 32-bit "
                   f"{e['win32']['bytes'] / 1024:.0f} KiB; imports "
                   f"{', '.join(e['win64']['imports'])}." if e.get("win32") else
                   f"{name}: 64-bit {e['win64']['bytes'] / 1024:.0f} KiB; imports "
                   f"{', '.join(e['win64']['imports'])}.")
    return out


def readme_lines(lines):
    """The table, then each note as an item of a list."""
    at = lines.index("")
    return lines[:at + 1] + ["- " + line for line in lines[at + 1:]]


def write_readme(lines, report):
    text = README.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        print(f"README.md has no {BEGIN} ... {END}: not written", file=sys.stderr)
        return
    body = [BEGIN, f"Measured {report['when']}, {report['pairs']} pairs, Wine "
            f"{wine_version()}, under Xvfb:", ""] + readme_lines(lines) + [END]
    head, rest = text.split(BEGIN, 1)
    tail = rest.split(END, 1)[1]
    README.write_text(head + "\n".join(body) + tail, encoding="utf-8")


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True,
                              timeout=30).stdout.strip().removeprefix("wine-")
    except (OSError, subprocess.TimeoutExpired):
        return "?"


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("pairs", nargs="?", type=int, default=15)
    p.add_argument("--cycles", type=int, default=1000, help="lock/unlock cycles (0: none)")
    p.add_argument("--applies", type=int, default=200, help="Apply cycles")
    p.add_argument("--idle-seconds", type=float, default=30.0)
    p.add_argument("--idle-pairs", type=int, default=1, help="0: no idle figure")
    p.add_argument("--largest", default="8192x8192",
                   help="the largest picture, WxH (0: no picture figures)")
    p.add_argument("--no-readme", action="store_true", help="leave README.md alone")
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

    sizes = {name: {"win64": exe_facts(program["exe"])} for name, program in PROGRAMS.items()}
    for name, program in PROGRAMS.items():
        exe32 = harness.WIN32_DIR / program["exe"].name
        if exe32.is_file():
            sizes[name]["win32"] = exe_facts(exe32)

    samples, idle, pictures, endure = [], [], {}, {}
    try:
        with harness.Session("bench") as session:
            for name in PROGRAMS:  # one warm-up run each: Wine's first start is slower
                one_pair_run(session, name)
            for i in range(args.pairs):  # alternating, so drift hits both alike
                order = list(PROGRAMS) if i % 2 == 0 else list(reversed(PROGRAMS))
                pair = {name: one_pair_run(session, name) for name in order}
                samples.append(pair)
                print(f"pair {i + 1}/{args.pairs}: " + "; ".join(
                    f"{n} " + " ".join(f"{k} {v:.1f}" for k, v in pair[n].items())
                    for n in PROGRAMS), flush=True)
            for i in range(args.idle_pairs):
                idle.append({name: idle_run(session, name, args.idle_seconds)
                             for name in ("holdrim2", "floor")})
                print(f"idle {i + 1}/{args.idle_pairs}: " + "; ".join(
                    f"{n} unlocked {idle[-1][n]['unlocked']['wakeups_per_s']:.2f}, locked "
                    f"{idle[-1][n]['wakeups_per_s']:.2f} wake-ups/s "
                    f"{idle[-1][n]['switches_per_s']:.2f} switches/s "
                    f"{idle[-1][n]['cpu_percent']:.3f} % CPU" for n in idle[-1]), flush=True)
            if args.largest:
                pictures = picture_runs(session, args.largest)
                print(f"pictures: {json.dumps(pictures)}", flush=True)
            if args.cycles or args.applies:
                endure = endurance(session, args.cycles, args.applies)
                print("endurance: " + json.dumps({k: v["growth"] for k, v in endure.items()}),
                      flush=True)
    except (BenchError, harness.HarnessError) as e:
        print(f"the benchmark could not measure: {e}", file=sys.stderr)
        return 1

    report = build_report(args, samples, idle, pictures, endure, sizes)
    lines = table_lines(report)
    print("\n".join([""] + lines))
    out = args.out
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(report, indent=2))
    print(f"written to {out}")
    if not args.no_readme:
        write_readme(lines, report)
    return 0


if __name__ == "__main__":
    sys.exit(main())
