"""The program's end while locked never opens the desktop: its watchdog, a
second process of the same file that runs exactly while locked, hands the
desktop to the system's lock when the program is killed (SIGKILL of its Wine
process) or fails fast, and switches the suppression off; killed unlocked, nothing asks for
the system's lock. The watchdog killed while locked: the program asks for the
system's lock itself, stays locked, starts a new watchdog, and the password
still opens it. Copies that the program did not start are no watchdogs,
whatever they are handed.

Under Wine LockWorkStation always fails: the tests see the call in the relay
trace, not a lock."""

import os
import signal
import subprocess
import time

import harness
from harness import wait_until
from gestures import lock_by_click, unlock_with

PASSWORD = "pw"
LOCK_CALL = "Call user32.LockWorkStation("
REGISTRY = ((r"Software\Wine\WineDbg", "ShowCrashDialog", 0),
            (r"Software\Wine\Debug", "RelayInclude", "user32.LockWorkStation"))


def lock_calls(trace):
    return trace.read_text(errors="replace").count(LOCK_CALL)


class WatchdogCase(harness.E2ETestCase):
    def start(self, s, name):
        """The program started traced, the notice accepted; returns its trace
        and the Unix pid of its Wine process."""
        trace = s.dir / f"{name}.trace"
        s.launch(PASSWORD, debug="+relay", stderr=trace)
        s.accept_notice()
        program = wait_until(lambda: (lambda p: list(p)[0] if len(p) == 1 else None)(
            s.wine_processes()), 10, "the program's one process")
        return trace, program

    def watchdogs(self, s, program):
        return [pid for pid in s.wine_processes() if pid != program]

    def wait_for_watchdog(self, s, program, other_than=()):
        found = wait_until(lambda: [p for p in self.watchdogs(s, program) if p not in other_than],
                           20, "the watchdog")
        self.assertEqual(self.watchdogs(s, program), found, "more than one watchdog runs")
        self.assertEqual(s.wine_processes()[found[0]][1:], [],
                         "the watchdog's command line holds more than the program file")
        return found[0]

    def lock(self, s, program):
        lock_by_click(s)
        return self.wait_for_watchdog(s, program)

    def unlock(self, s):
        unlock_with(s, PASSWORD)

    def assert_locked(self, s):
        time.sleep(1.0)  # what the kill set off has had its time
        self.assertTrue(s.alive(), "the program ended")
        lock = s.window("lock", visible=True)
        self.assertIsNotNone(lock, "the cover went")
        self.assertTrue(lock["topmost"])
        self.assertEqual(s.spi_get(), 1)


class KillTest(WatchdogCase):
    def test_killed_while_locked_the_system_lock_is_asked_for_and_unlocked_nothing(self):
        s = self.session(registry=REGISTRY)

        with self.step("killed unlocked, after a lock and an unlock"):
            trace, program = self.start(s, "unlocked")
            watchdog = self.lock(s, program)
            self.unlock(s)
            wait_until(lambda: not self.watchdogs(s, program), 10,
                       "the watchdog to end at the unlock")
            os.kill(program, signal.SIGKILL)
            s.wait_exit(20)
            time.sleep(1.0)  # a watchdog left behind would have called by now
            self.assertEqual(lock_calls(trace), 0, "the system's lock was asked for unlocked")
            self.assertNotIn(watchdog, s.wine_processes())
            self.assertEqual(s.spi_get(), 0)

        trace, program = self.start(s, "locked")
        watchdog = self.lock(s, program)
        self.assertEqual(s.spi_get(), 1)
        killed = time.monotonic()
        os.kill(program, signal.SIGKILL)
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the watchdog to ask for the system's lock")
        # Reported, not asserted: how soon is a figure, not a test.
        print(f"\nthe system's lock asked for {time.monotonic() - killed:.2f} s after the kill")
        wait_until(lambda: s.spi_get() == 0, 10, "the suppression off")
        wait_until(lambda: watchdog not in s.wine_processes(), 10, "the watchdog to end")
        s.wait_exit(20)
        self.assertEqual(lock_calls(trace), 1)

        # A fail-fast ends the program where no handler of its own runs.
        trace, program = self.start(s, "failfast")
        self.lock(s, program)
        s.drive("failfast")
        s.wait_exit(20)
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the watchdog to ask for the system's lock")
        wait_until(lambda: s.spi_get() == 0, 10, "the suppression off")
        wait_until(lambda: not s.wine_processes(), 10, "the watchdog to end")


class WatchdogKilledTest(WatchdogCase):
    def test_the_watchdog_killed_while_locked_the_program_asks_and_stays_locked(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        first = self.lock(s, program)
        self.assertEqual(lock_calls(trace), 0)

        os.kill(first, signal.SIGKILL)
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the program to ask for the system's lock")
        second = self.wait_for_watchdog(s, program, other_than=(first,))
        self.assert_locked(s)
        self.assertEqual(lock_calls(trace), 1, "the system's lock was asked for more than once")
        self.assertEqual(self.watchdogs(s, program), [second])

        self.unlock(s)
        wait_until(lambda: not self.watchdogs(s, program), 10, "the watchdog to end at the unlock")
        self.assertEqual(s.spi_get(), 0)
        self.assertTrue(s.alive())

        # Locked again at once: the dismissed watchdog is gone before the new
        # one starts, so that two never run.
        third = self.lock(s, program)
        self.assertNotIn(third, (first, second))
        self.assertEqual(lock_calls(trace), 1)


class NotAWatchdogTest(WatchdogCase):
    def test_copies_the_program_did_not_start_are_no_watchdogs(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)

        # Started by hand, with a file as its standard input: a second copy,
        # which the one-copy rule ends at once while the program runs.
        copy_trace = s.dir / "copy.trace"
        stdin = s.dir / "stdin.txt"
        stdin.write_text("x\n")
        with open(stdin, "rb") as given, open(copy_trace, "wb") as err:
            copy = subprocess.Popen(["wine", str(s.exe)], env=dict(s.env, WINEDEBUG="+relay"),
                                    cwd=str(s.dir), stdin=given, stdout=subprocess.DEVNULL,
                                    stderr=err)
        try:
            self.assertEqual(copy.wait(30), 0)
        finally:
            if copy.poll() is None:
                copy.kill()
        self.assertEqual(lock_calls(copy_trace), 0)

        # Started by another program that hands it what a watchdog gets: a
        # process handle that is not its parent's, or its parent's that runs
        # another file, and an event.
        for kind in ("program", "driver"):
            with self.step(f"handed a handle of the {kind}"):
                answer = s.drive("forged_watchdog", harness._windows_path(s.exe), kind, 10000,
                                 timeout=60)
                self.assertTrue(answer["ended"], "it went on running as a watchdog")

        self.assertEqual(self.watchdogs(s, program), [watchdog])
        self.assert_locked(s)
        self.assertEqual(lock_calls(trace), 0)


if __name__ == "__main__":
    harness.main()
