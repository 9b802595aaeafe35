"""The screen as another program's user would see it while the lock is
attacked from outside, through a cover watch (cover_watch.py: five points
every 2 ms) over a white window of another program that is always on top:
killed while locked, the program's watchdog covers the screen again itself
before it starts anything; each new copy killed as soon as it appears spends
the restart budget (three losses within a minute), after which no copy is
started and the one left holds the lock; the same password then opens it,
with the count kept. How long the screen was uncovered is printed, a figure,
not asserted."""

import json
import os
import signal
import subprocess
import sys
from pathlib import Path

import harness
from harness import wait_until
from cover_watch import figures
from test_watchdog import REGISTRY, WatchdogCase, lock_calls

WATCH = Path(__file__).with_name("cover_watch.py")


class CoverWatchCase(WatchdogCase):
    def intruder(self, s):
        """A white window of another program over the whole screen, always on
        top, beneath the cover: what shows wherever the cover is not."""
        p = subprocess.Popen(
            ["wine", str(harness.DRIVER), "intruder", "0", "0", "1024", "768", "quiet"],
            env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: harness._end_process(p))
        self.assertIn('"ok":true', p.stdout.readline())
        wait_until(lambda: self.covered(s), 10, "the cover over the other window")

    def start_watch(self, s, seconds):
        watch = subprocess.Popen([sys.executable, str(WATCH), s.display, str(seconds), "0", "0", "0"],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: harness._end_process(watch))
        self.assertEqual(watch.stdout.readline().strip(), "ready")
        return watch

    def end_watch(self, watch, what):
        watch.stdin.write("\n")
        watch.stdin.flush()
        result = json.loads(watch.stdout.readline())
        watch.wait(10)
        self.assertTrue(result["ok"], result)
        longest, total = figures(result)
        print(f"\n{what}: uncovered {longest:.0f} ms at the longest, {total:.0f} ms in all "
              f"({len(result['uncovered'])} stretches; a look every "
              f"{result['seconds'] * 1000 / max(result['looks'], 1):.1f} ms)")
        return result


class KilledTest(CoverWatchCase):
    def test_killed_while_locked_the_watchdog_covers_the_screen_again_itself(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        self.intruder(s)
        watch = self.start_watch(s, 30)
        os.kill(program, signal.SIGKILL)
        again, _ = self.resumed(s, program, watchdog)
        self.end_watch(watch, "killed while locked")
        self.assertTrue(self.covered(s))
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)


class EachNewCopyKilledTest(CoverWatchCase):
    def test_each_new_copy_killed_as_it_appears_spends_the_budget_and_the_lock_holds(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        self.wrong(s, 1)
        self.intruder(s)
        watch = self.start_watch(s, 60)
        # The first loss: the program. Its watchdog holds the lock from here.
        os.kill(program, signal.SIGKILL)
        known = {program, watchdog}
        # The second and the third: each watchdog it starts, killed the moment
        # it shows in the process list.
        for loss in (2, 3):
            copy = wait_until(lambda: [p for p in s.wine_processes() if p not in known], 20,
                              f"copy {loss - 1} to appear")[0]
            os.kill(copy, signal.SIGKILL)
            known.add(copy)
        # The third spends the budget, which asks for the system's lock once
        # more (the program's loss asked once, the first watchdog's once).
        wait_until(lambda: lock_calls(trace) >= 3, 20, "the budget spent")
        s.settle()
        self.assertEqual(self.others(s, *known), [], "a copy was started past the budget")
        self.assertIn(watchdog, s.wine_processes(), "the one left ended")
        self.end_watch(watch, "each new copy killed as it appears")
        self.assertTrue(self.covered(s))
        self.assertEqual(s.spi_get(), 1, "the suppression is not on")
        self.unlock_reports(s, 1)
        self.assertEqual(self.others(s, watchdog), [])


if __name__ == "__main__":
    harness.main()
