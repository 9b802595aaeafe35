"""The program's file stays as it is while any copy of it runs: another
program of the user's can neither move it aside, overwrite it nor delete it,
unlocked, locked, or after the lock came back from a kill. A program put in
its place by moving its folder aside (which Windows refuses for a folder that
holds an open file, and Wine allows) is never handed anything: the program
starts it as its watchdog only to see that it runs another file and end it
before it has run, asks for the system's lock, and stays locked until the
password opens it."""

import os
import shutil
import signal

import harness
from harness import wait_until
from gestures import lock_by_click
from test_watchdog import PASSWORD, REGISTRY, WatchdogCase, lock_calls

REFUSED = ("move", "delete", "write")


class OwnFileCase(WatchdogCase):
    def start_from(self, s, folder):
        """The program copied into `folder` and started from there, traced;
        returns the file, its trace and the Unix pid of its process."""
        folder.mkdir()
        exe = folder / s.exe.name
        shutil.copy2(s.exe, exe)
        trace = s.dir / f"{folder.name}.trace"
        s.launch(PASSWORD, exe=exe, debug="+relay", stderr=trace)
        s.accept_notice()
        program = wait_until(lambda: (lambda p: list(p)[0] if len(p) == 1 else None)(
            s.wine_processes()), 10, "the program's one process")
        return exe, trace, program

    def assert_held(self, s, exe):
        for op in REFUSED:
            done = s.drive("file", op, harness._windows_path(exe),
                           harness._windows_path(exe.with_name("aside.exe")))
            self.assertFalse(done["done"], f"{op} of the running file was let through")
        self.assertTrue(exe.is_file())


class HeldTest(OwnFileCase):
    def test_the_running_file_can_be_neither_moved_overwritten_nor_deleted(self):
        s = self.session(registry=REGISTRY)
        exe, trace, program = self.start_from(s, s.dir / "app")
        with self.step("unlocked"):
            self.assert_held(s, exe)
        watchdog = self.lock(s, program)
        with self.step("locked"):
            self.assert_held(s, exe)
        os.kill(program, signal.SIGKILL)
        again, _ = self.resumed(s, program, watchdog)
        with self.step("locked again after a kill"):
            self.assert_held(s, exe)
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)


class StandInTest(OwnFileCase):
    def test_a_stand_in_put_in_the_programs_place_gets_nothing_and_the_lock_holds(self):
        s = self.session(registry=REGISTRY)
        folder = s.dir / "app"
        exe, trace, program = self.start_from(s, folder)
        aside = s.dir / "app-aside"
        moved = s.drive("file", "move", harness._windows_path(folder),
                        harness._windows_path(aside))
        if not moved["done"]:
            # As on Windows: the folder of a running file stays where it is.
            self.assertTrue(exe.is_file())
            return
        folder.mkdir()
        shutil.copy2(harness.DRIVER, exe)
        ran = exe.with_name(exe.name + ".ran")

        lock_by_click(s)
        # The failed start is a loss: the system's lock is asked for, after
        # the stand-in was ended.
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the system's lock asked for")
        self.assertFalse(ran.exists(), f"the stand-in ran: {ran.read_text() if ran.exists() else ''}")
        self.assertTrue(self.covered(s), "the cover went")
        self.assertEqual(s.spi_get(), 1, "the suppression is not on")
        self.assertIn(program, s.wine_processes())
        self.unlock_reports(s, 0)
        self.assertFalse(ran.exists(), "the stand-in ran")
        wait_until(lambda: self.others(s, program) == [], 10, "no copy left beside the program")


if __name__ == "__main__":
    harness.main()
