"""The benchmark's report: the figures against their goals, the table printed
and written into docs/BENCHMARK.md between its marker comments."""

import statistics
import subprocess
import sys
import time

from measure import harness

TABLE_FILE = harness.SOURCE_DIR / "docs" / "BENCHMARK.md"
BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"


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


# Peak resident memory of holdrim2 and its watchdog together while locked,
# before the watchdog kept the lock's state and started the program again
# (measured the same way, 3 pairs, on 2027-01-01): the goal is at most 2 MiB
# more.
TOGETHER_BEFORE_MIB = 46.8


def build_report(args, samples, idle, pictures, endure, sizes, kills=(), guesses=None,
                 freezes=()):
    figures = {
        "start to the notice painted (ms)": pair_figure(samples, "start", "ratio", 1.15),
        "Lock click to the screen black (ms)": pair_figure(samples, "lock", "diff", 5),
        "mouse move over the cover to the prompt painted (ms)":
            pair_figure(samples, "prompt", "diff", 2),
        "peak resident memory after lock and prompt (MiB)":
            pair_figure(samples, "peak", "diff", 1),
    }
    plain = {key: pair_figure(samples, key, goal_kind, goal, floor="plain floor")
             for key, goal_kind, goal in (("start", "ratio", 1.15), ("lock", "diff", 5),
                                          ("prompt", "diff", 2), ("peak", "diff", 2))}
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
        # Under Wine each call that asks the wineserver something is a
        # voluntary context switch: at most 5 a second while locked and idle.
        ours = [r["holdrim2"]["switches_per_s"] for r in idle]
        base = [r["floor"]["switches_per_s"] for r in idle]
        figures["idle while locked (context switches/s)"] = {
            "holdrim2": spread(ours), "floor": spread(base), "ratio": None,
            "difference": statistics.median(a - b for a, b in zip(ours, base)),
            "goal": "<= 5", "met": statistics.median(ours) <= 5}
    if idle:
        ours = [r["holdrim2"]["unlocked"]["wakeups_per_s"] for r in idle]
        base = [r["floor"]["unlocked"]["wakeups_per_s"] for r in idle]
        diff = statistics.median(a - b for a, b in zip(ours, base))
        figures["idle unlocked (wake-ups/s)"] = {
            "holdrim2": spread(ours), "floor": spread(base), "ratio": None, "difference": diff,
            "goal": f"<= floor + one tick ({tick:.2f})", "met": diff <= tick * 1.1 + 0.1}
    # What the watchdog holds of its own (anonymous resident memory), beyond
    # the files it maps: at most 2 MiB.
    private = [s["holdrim2"]["watchdog_private"] for s in samples]
    figures["the watchdog's own memory, anonymous resident (MiB)"] = {
        "holdrim2": spread(private), "floor": None, "ratio": None, "difference": None,
        "goal": "<= 2", "met": statistics.median(private) <= 2}
    ours, base = sizes["holdrim2"]["win64"]["bytes"], sizes["floor"]["win64"]["bytes"]
    figures["exe size, 64-bit (KiB)"] = {
        "holdrim2": spread([ours / 1024]), "floor": spread([base / 1024]),
        "ratio": ours / base, "difference": (ours - base) / 1024, "goal": "<= 2x",
        "met": ours / base <= 2}
    # The watchdog runs beside holdrim2 while locked, in a process of its own:
    # its memory is shown beside the program's, not added to it.
    watchdog = {"peak_mib": spread([s["holdrim2"]["watchdog_peak"] for s in samples]),
                "private_mib": spread([s["holdrim2"]["watchdog_private"] for s in samples]),
                "program_peak_mib": spread([s["holdrim2"]["peak"] for s in samples])}
    together = [s["holdrim2"]["peak"] + s["holdrim2"]["watchdog_peak"] for s in samples]
    watchdog["together_mib"] = spread(together)
    if TOGETHER_BEFORE_MIB is not None:
        watchdog["together_before_mib"] = TOGETHER_BEFORE_MIB
        watchdog["together_met"] = statistics.median(together) <= TOGETHER_BEFORE_MIB + 2.0
    if kills:
        # The goals: covered again within a second of the kill, within 3 s
        # of a freeze.
        covered = [k["covered_ms"] for k in kills]
        watchdog["covered_after_kill_ms"] = spread(covered)
        watchdog["kills"] = len(kills)
        watchdog["covered_after_kill_met"] = statistics.median(covered) <= 1000
        calls = [k["lock_call_ms"] for k in kills if "lock_call_ms" in k]
        if calls:
            watchdog["after_kill_ms"] = spread(calls)
    if freezes:
        covered = [k["covered_ms"] for k in freezes]
        watchdog["covered_after_freeze_ms"] = spread(covered)
        watchdog["freezes"] = len(freezes)
        watchdog["covered_after_freeze_met"] = statistics.median(covered) <= 3000
    if idle:
        watchdog["wakeups_per_s"] = statistics.median(r["holdrim2"]["watchdog"]["wakeups_per_s"]
                                                      for r in idle)
        # The goal: at most one wake-up a second while locked and idle.
        watchdog["wakeups_met"] = watchdog["wakeups_per_s"] <= 1.05
    report = {"pairs": args.pairs, "windows": args.windows, "figures": figures, "plain_floor": plain, "idle": idle,
              "watchdog": watchdog,
              "pictures": pictures,
              "endurance": endure, "guessing": guesses, "exes": sizes,
              "when": time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())}
    if endure:
        ok = True
        for part in endure.values():
            g = part["growth"]
            ok &= all(not g[k] for k in ("top_windows", "child_windows", "threads", "gdi_objects",
                                         "user_objects", "handles", "unix_fds", "unix_threads"))
            ok &= g["rss_mib"] < 1.0
        report["endurance_met"] = ok
    if guesses:
        # At most 10 wrong passwords checked in the first minute and 130 in
        # the first hour, whatever the typing speed.
        report["guessing_met"] = (guesses["checked"] <= 10 and guesses["bound_minute"] <= 10
                                  and guesses["bound_hour"] <= 130)
    return report


def fmt(value, digits=1):
    return "-" if value is None else f"{value:.{digits}f}"


def with_spread(v, digits):
    if v is None:
        return "-"
    return f"{fmt(v['median'], digits)} ({fmt(v['min'], digits)}-{fmt(v['max'], digits)})"


def figure_cells(f, digits):
    """holdrim2's and the floor's medians (min-max), the ratio, the difference."""
    ratio = fmt(f["ratio"], 2) + "x" if f["ratio"] else "-"
    diff = "-" if f["difference"] is None else f"{f['difference']:+.{digits}f}"
    return (f"{with_spread(f['holdrim2'], digits)} | {with_spread(f['floor'], digits)} | "
            f"{ratio} | {diff}")


def version_name(windows):
    return {None: "Wine's default (Windows 7)", "win10": "Windows 10",
            "win7": "Windows 7"}.get(windows, windows)


def columns_lines(reports):
    """One table for several runs, each with Wine reporting another Windows:
    a group of columns each, then each run's notes."""
    names = [version_name(r["windows"]) for r in reports]
    heads = [h for n in names for h in (f"{n}: holdrim2", "floor", "ratio", "difference", "")]
    lines = ["| figure | goal | " + " | ".join(heads) + " |",
             "|---|---|" + "---|---|---|---|---|" * len(reports)]
    for name in reports[0]["figures"]:
        digits = 2 if "wake" in name or "switches" in name else 1
        cells = []
        for r in reports:
            f = r["figures"].get(name)
            cells.append(f"{figure_cells(f, digits)} | {'met' if f['met'] else 'MISSED'}"
                         if f else "- | - | - | - | -")
        lines.append(f"| {name} | {reports[0]['figures'][name]['goal']} | "
                     + " | ".join(cells) + " |")
    out = lines + [""]
    for n, r in zip(names, reports):
        out += [f"{n}: {line}" for line in table_lines(r)[len(r['figures']) + 3:]]
    return out


def table_lines(report):
    lines = ["| figure | holdrim2 median (min-max) | floor median (min-max) | ratio | "
             "difference | goal | |", "|---|---|---|---|---|---|---|"]
    for name, f in report["figures"].items():
        digits = 2 if "wake" in name or "switches" in name else 1
        lines.append(f"| {name} | {figure_cells(f, digits)} | {f['goal']} | "
                     f"{'met' if f['met'] else 'MISSED'} |")
    out = lines + [""]
    plain = report["plain_floor"]
    out.append("Against the same floor without a manifest (minimal_plain.exe: no common "
               "controls version 6, no DPI declaration), in the same runs: start "
               f"{plain['start']['ratio']:.2f}x, Lock {plain['lock']['difference']:+.1f} ms, "
               f"prompt {plain['prompt']['difference']:+.1f} ms, peak memory "
               f"{plain['peak']['difference']:+.1f} MiB; the plain floor itself: start "
               f"{plain['start']['floor']['median']:.1f} ms, peak "
               f"{plain['peak']['floor']['median']:.1f} MiB.")
    dog = report["watchdog"]
    out.append(f"The watchdog, a second process of holdrim2's file that runs beside it while "
               f"locked: peak resident memory {dog['peak_mib']['median']:.1f} MiB "
               f"({dog['peak_mib']['min']:.1f}-{dog['peak_mib']['max']:.1f}), of which "
               f"{dog['private_mib']['median']:.1f} MiB its own (the rest is the files it "
               f"maps, the program's libraries), beside the program's "
               f"{dog['program_peak_mib']['median']:.1f} MiB"
               + (f"; it woke {dog['wakeups_per_s']:.2f} times a second while locked."
                  if "wakeups_per_s" in dog else "."))
    t = dog["together_mib"]
    out.append(f"Program and watchdog together while locked: {t['median']:.1f} MiB peak "
               f"({t['min']:.1f}-{t['max']:.1f})"
               + (f"; before the watchdog kept the lock's state, "
                  f"{dog['together_before_mib']:.1f} MiB; goal <= +2 MiB: "
                  f"{'met' if dog['together_met'] else 'MISSED'}." if "together_met" in dog
                  else "."))
    if "wakeups_met" in dog:
        out.append(f"The watchdog while locked and idle: goal <= 1 wake-up a second: "
                   f"{'met' if dog['wakeups_met'] else 'MISSED'}.")
    if "covered_after_kill_ms" in dog:
        k = dog["covered_after_kill_ms"]
        out.append(f"Killed while locked (SIGKILL of holdrim2's Wine process, {dog['kills']} "
                   f"times): the screen covered again, by the program its watchdog started "
                   f"again, after {k['median']:.1f} ms ({k['min']:.1f}-{k['max']:.1f}); goal "
                   f"<= 1000 ms: {'met' if dog['covered_after_kill_met'] else 'MISSED'}"
                   + (f"; the system's lock asked for after {dog['after_kill_ms']['median']:.1f} "
                      f"ms." if "after_kill_ms" in dog else "."))
    if "covered_after_freeze_ms" in dog:
        k = dog["covered_after_freeze_ms"]
        out.append(f"Frozen while locked (SIGSTOP, {dog['freezes']} times, another program's "
                   f"topmost window shown at once over the cover): covered again above it after "
                   f"{k['median']:.1f} ms ({k['min']:.1f}-{k['max']:.1f}); goal <= 3000 ms: "
                   f"{'met' if dog['covered_after_freeze_met'] else 'MISSED'}.")
    idle = report["figures"].get("idle while locked (wake-ups/s)")
    if idle:
        unlocked_cpu = statistics.median(r["holdrim2"]["unlocked"]["cpu_percent"]
                                         for r in report["idle"])
        out.append(f"Idle, over {report['idle'][0]['holdrim2']['seconds']:.0f} s unlocked "
                   f"(the mouse off the windows) and then locked, from the moment the cover is "
                   f"painted (the lock's own work after its paint, the watchdog's start among "
                   f"it, counts): CPU while locked holdrim2 "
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
    g = report.get("guessing")
    if g:
        out.append(f"Guessing: {g['typed']} wrong passwords typed in {g['seconds']:.0f} s as "
                   f"fast as xdotool types, {g['checked']} of them checked; the wait schedule "
                   f"lets at most {g['bound_minute']} through in the first minute and "
                   f"{g['bound_hour']} in the first hour (goal <= 10 and <= 130): "
                   f"{'met' if report['guessing_met'] else 'MISSED'}.")
    for name, e in report["exes"].items():
        out.append(f"{name}: 64-bit {e['win64']['bytes'] / 1024:.0f} KiB, 32-bit "
                   f"{e['win32']['bytes'] / 1024:.0f} KiB; imports "
                   f"{', '.join(e['win64']['imports'])}." if e.get("win32") else
                   f"{name}: 64-bit {e['win64']['bytes'] / 1024:.0f} KiB; imports "
                   f"{', '.join(e['win64']['imports'])}.")
    return out


def table_file_lines(lines):
    """The table, then each note as an item of a list."""
    at = lines.index("")
    return lines[:at + 1] + ["- " + line for line in lines[at + 1:]]


def write_table(lines, report):
    """Rewrites what docs/BENCHMARK.md holds between its marker comments."""
    text = TABLE_FILE.read_text(encoding="utf-8")
    if BEGIN not in text or END not in text:
        print(f"{TABLE_FILE} has no {BEGIN} ... {END}: not written", file=sys.stderr)
        return
    versions = report.get("versions")
    if versions:
        windows = " reporting " + " and, in a second run, ".join(versions)
    else:
        windows = f" reporting {report['windows']}" if report.get("windows") else ""
    body = [BEGIN, f"Measured {report['when']}, {report['pairs']} pairs, Wine "
            f"{wine_version()}{windows}, under Xvfb:", ""] + table_file_lines(lines) + [END]
    head, rest = text.split(BEGIN, 1)
    tail = rest.split(END, 1)[1]
    TABLE_FILE.write_text(head + "\n".join(body) + tail, encoding="utf-8")
    print(f"written to {TABLE_FILE}")


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True,
                              timeout=30).stdout.strip().removeprefix("wine-")
    except (OSError, subprocess.TimeoutExpired):
        return "?"
