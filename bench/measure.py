"""The benchmark's measuring: one Wine session, holdrim2 and the floor programs
run in it, and every figure taken (bench/run.py describes them)."""

import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
import harness  # noqa: E402
from gestures import bring_prompt, expand, most_checked_within  # noqa: E402

IDYES, IDOK = 6, 1
TOOL = harness.WIN64_DIR / "hr2bench.exe"
PICTURES = harness.SOURCE_DIR / "tests" / "fixtures" / "pictures"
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
# Wine's relay trace of LockWorkStation alone, for the runs that kill holdrim2.
RSS_SECONDS = 3.0  # see counts()
RELAY = (r"Software\Wine\Debug", "RelayInclude", "user32.LockWorkStation")
LOCK_CALL = b"Call user32.LockWorkStation("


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

    def watchdog_pid(self):
        """holdrim2's watchdog, which runs beside it while locked."""
        return harness.wait_until(lambda: next(
            (pid for pid in self.session.wine_processes(self.exe.name) if pid != self.pid), None),
            20, "the watchdog")

    def stop(self):
        if self.name == "holdrim2":
            # Ended while locked, holdrim2 would be started again by its
            # watchdog: every copy is frozen and then ended at once.
            end_every_copy(self.session)
            return
        tool(self.session, "stop", self.win_pid)
        harness.wait_until(lambda: all(status_state(pid) == "Z" for pid in
                                       self.session.wine_processes(self.exe.name)),
                           20, f"{self.name} to end")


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
        if name == "holdrim2":
            watchdog = run.watchdog_pid()
            figures["watchdog_peak"] = kib(watchdog, "VmHWM") / MiB
            figures["watchdog_private"] = kib(watchdog, "RssAnon") / MiB
    finally:
        run.stop()
    return figures


def end_every_copy(session):
    """Every process of holdrim2's file in the session (the program, its
    watchdog, a program the watchdog started again), all frozen first so
    that none sees another end and starts one more, then all killed."""
    deadline = time.monotonic() + 30
    while any(status_state(pid) != "Z" for pid in session.wine_processes()):
        if time.monotonic() > deadline:
            raise BenchError("holdrim2's processes do not end")
        pids = [pid for pid in session.wine_processes() if status_state(pid) != "Z"]
        for sig in (signal.SIGSTOP, signal.SIGKILL):
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
        time.sleep(0.05)


def lost_run(session, how):
    """holdrim2 locked, then its Wine process killed (SIGKILL) or frozen
    (SIGSTOP, another program's topmost white window shown at once over the
    cover): the time until the screen is wholly black again, covered by the
    program its watchdog starts again (hr2bench recovered: the cover's loss
    and return, polled every millisecond). For a kill, also the time until
    the watchdog asks for the system's lock (Wine's relay trace, which the
    watchdog writes to the standard error it inherits from the program)."""
    trace = session.dir / f"{how}.trace"
    session.launch(PASSWORD, debug="+relay", stderr=trace)
    watch = intruder = None
    try:
        session.accept_notice(30)
        program = next(iter(session.wine_processes()))
        session.click("CMDlock")
        harness.wait_until(lambda: session.window("lock", visible=True), 30, "FRMlock to show")
        # Past the watchdog's first beat: from here a beat missed for 2 s is
        # a freeze.
        harness.wait_until(lambda: session.drive("watchdog_answers")["answers"] >= 1, 30,
                           "the watchdog to answer a beat")
        watch = subprocess.Popen(["wine", str(TOOL), "recovered", "20000"], env=session.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 cwd=str(session.dir))
        ready, _, _ = select.select([watch.stdout], [], [], 30)
        line = watch.stdout.readline() if ready else b""
        if b'"ready":true' not in line:
            raise BenchError(f"hr2bench recovered: {line!r}")
        ready_at = time.monotonic()
        at = time.monotonic()
        if how == "kill":
            os.kill(program, signal.SIGKILL)
        else:
            os.kill(program, signal.SIGSTOP)
            intruder = subprocess.Popen(
                ["wine", str(harness.DRIVER), "intruder", "300", "200", "400", "300", "activate"],
                env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lock_at = None
        while True:
            if lock_at is None and LOCK_CALL in trace.read_bytes():
                lock_at = time.monotonic()
            if select.select([watch.stdout], [], [], 0.001)[0]:
                break
            if time.monotonic() - at > 30:
                raise BenchError(f"{how}: the cover not back in 30 s")
        answer = json.loads(watch.stdout.readline())
        if not answer.get("ok"):
            raise BenchError(f"{how}: {answer.get('error')}")
        figures = {"covered_ms": answer["back_ms"] - (at - ready_at) * 1000}
        if how == "kill" and lock_at is not None:
            figures["lock_call_ms"] = (lock_at - at) * 1000
        return figures
    finally:
        for proc in (watch, intruder):
            if proc:
                harness._end_process(proc)
                if proc.stdout:
                    proc.stdout.close()
        end_every_copy(session)
        session.program.wait(20)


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


def idle_sample(pids, seconds, interval=0.005, late=None):
    """Each process's threads over `seconds`: CPU time, context switches and
    wake-ups. A wake-up is a run of samples, `interval` apart, in which some
    thread of the process switched: once woken, a thread may switch many times
    before it waits again (under Wine each call that asks the wineserver
    something is a switch), and that is still one wake-up. `late`, when given,
    is asked every 0.1 s for a process that starts meanwhile (holdrim2's
    watchdog, after the cover is painted) until it names one: all that process
    does counts, from its start."""
    pids = list(pids)
    before = {pid: thread_times(pid) for pid in pids}
    last = {pid: switches(pid) for pid in pids}
    busy = dict.fromkeys(pids, False)
    wakeups = dict.fromkeys(pids, 0)
    t0 = time.monotonic()
    asked = t0
    while time.monotonic() - t0 < seconds:
        time.sleep(interval)
        if late and time.monotonic() - asked >= 0.1:
            asked = time.monotonic()
            found = late()
            if found:
                late = None
                pids.append(found)
                before[found], last[found] = {}, 0
                busy[found], wakeups[found] = False, 0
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
        # From the moment the cover is painted: the lock's own work after
        # that (the watchdog's start among it) counts.
        run.lock_ms()
        late = None
        if name == "holdrim2":
            late = lambda: next((pid for pid in session.wine_processes(run.exe.name)
                                 if pid != run.pid), None)
        measured = idle_sample(pids, seconds, late=late)
        result = measured[run.pid]
        result["unlocked"] = unlocked[run.pid]
        if name == "holdrim2":
            watchdog = [pid for pid in measured if pid not in pids]
            if not watchdog:
                raise BenchError("holdrim2's watchdog did not start")
            result["watchdog"] = measured[watchdog[0]]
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
    sections and the server), its threads and resident memory: the least of
    it over RSS_SECONDS, since what the last cycle loaded for a moment (the
    hash's libraries under Wine, about 3 MiB, and a thread's stack) may still
    be resident when a single look is taken, or already gone, which made a
    single look swing by 3 MiB either way between runs."""
    c = tool(session, "counts", run.win_pid)
    c.pop("ok")
    st = status(run.pid)
    c["unix_fds"] = len(os.listdir(f"/proc/{run.pid}/fd"))
    c["unix_threads"] = int(st["Threads"][0])
    rss = int(st["VmRSS"][0])
    deadline = time.monotonic() + RSS_SECONDS
    while time.monotonic() < deadline:
        time.sleep(0.1)
        rss = min(rss, int(status(run.pid)["VmRSS"][0]))
    c["rss_mib"] = rss / MiB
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


ATTEMPTS = re.compile(r"There were (\d+) unsucesfull password cracking attempts")
LABEL_WAIT = re.compile(r"Wait \d+ s")


def guessing(session, seconds):
    """Wrong passwords typed as a keystroke injector types them, as fast as
    xdotool types, for `seconds` from the first key; then the right one, once
    the last wait is over, whose message tells how many were checked."""
    run = Run(session, "holdrim2")
    try:
        session.click("CMDlock")
        harness.wait_until(lambda: session.window("lock", visible=True), 30, "FRMlock to show")
        session.mouse_move(*PROMPT_AT[0])
        bring_prompt(session, *PROMPT_AT[1])
        started = time.monotonic()
        typed = 0
        while time.monotonic() - started < seconds:
            keys = []
            for _ in range(5):  # each guess and its Return; a Return also answers a box
                keys += list(f"guess{typed}") + ["Return"]
                typed += 1
            session.xdotool("key", "--delay", "2", *keys)
            # No further than the program takes keys (a backlog would only be
            # typed after the minute): until the box and the foreground
            # window stay as they are.
            seen = []
            harness.wait_until(lambda: seen.append((session.text("TXTpwd1"), session.drive(
                "foreground")["window"])) or seen[-3:] == [seen[-1]] * 3, 10,
                "the guesses to arrive", interval=0.03)
        # The box of the last guess answered, and the last wait over.
        deadline = time.monotonic() + 90
        while True:
            if time.monotonic() > deadline:
                raise BenchError("the prompt still waits 90 s after the guesses")
            if session.drive("foreground")["window"] == "msgbox":
                session.drive("answer", IDOK, 1000, check=False)
            elif not LABEL_WAIT.fullmatch(session.text("LBLpwd1")):
                break
            time.sleep(0.2)
        session.set_focus("TXTpwd1")
        session.key("End", "shift+Home", "BackSpace")
        session.type_text(PASSWORD)
        session.key("Return")
        box = session.msgbox(30)
        session.answer(IDOK)
        checked = ATTEMPTS.match(box["text"])
        if not checked:
            raise BenchError("after the guesses: " + box["text"])
        return {"seconds": seconds, "typed": typed, "checked": int(checked.group(1)),
                "bound_minute": most_checked_within(60), "bound_hour": most_checked_within(3600)}
    finally:
        run.stop()


def exe_facts(path):
    objdump = next((t for t in ("x86_64-w64-mingw32-objdump", "objdump") if shutil.which(t)),
                   None)
    dlls = []
    if objdump:
        out = subprocess.run([objdump, "-p", str(path)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        dlls = sorted(set(re.findall(r"DLL Name: (\S+)", out)), key=str.lower)
    return {"bytes": path.stat().st_size, "imports": dlls}


def measure(args):
    """Every figure the arguments ask for, as (samples, idle, pictures,
    endurance, sizes, kills, freezes, guesses); the progress printed as it
    goes."""
    sizes = {name: {"win64": exe_facts(program["exe"])} for name, program in PROGRAMS.items()}
    for name, program in PROGRAMS.items():
        exe32 = harness.WIN32_DIR / program["exe"].name
        if exe32.is_file():
            sizes[name]["win32"] = exe_facts(exe32)

    samples, idle, pictures, endure, kills, freezes, guesses = [], [], {}, {}, [], [], {}
    registry = (RELAY,) + (((r"Software\Wine", "Version", args.windows),) if args.windows else ())
    with harness.Session("bench", registry=registry) as session:
        for name in PROGRAMS:  # one warm-up run each: Wine's first start is slower
            one_pair_run(session, name)
        for i in range(args.pairs):  # alternating, so drift hits both alike
            order = list(PROGRAMS) if i % 2 == 0 else list(reversed(PROGRAMS))
            pair = {name: one_pair_run(session, name) for name in order}
            samples.append(pair)
            print(f"pair {i + 1}/{args.pairs}: " + "; ".join(
                f"{n} " + " ".join(f"{k} {v:.1f}" for k, v in pair[n].items())
                for n in PROGRAMS), flush=True)
        for _ in range(args.kills):
            kills.append(lost_run(session, "kill"))
        if kills:
            print("killed while locked, covered again after (ms): " +
                  " ".join(f"{k['covered_ms']:.1f}" for k in kills), flush=True)
        for _ in range(args.freezes):
            freezes.append(lost_run(session, "freeze"))
        if freezes:
            print("frozen while locked, covered again above another window after (ms): " +
                  " ".join(f"{k['covered_ms']:.1f}" for k in freezes), flush=True)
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
        if args.guess_seconds:
            guesses = guessing(session, args.guess_seconds)
            print(f"guessing: {json.dumps(guesses)}", flush=True)
    return samples, idle, pictures, endure, sizes, kills, freezes, guesses
