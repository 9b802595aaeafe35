"""The program's end while locked never opens the desktop for long: its
watchdog, a second process of the same file that runs exactly while locked,
asks for the system's lock and takes the lock up itself, covered at once with
the same password and count, then starts a watchdog of its own, when the
program is killed (SIGKILL of its Wine process), fails fast, or freezes
(SIGSTOP), and a dismissal that another
program forges does not send it away. Killed unlocked, nothing comes back. The
watchdog killed or frozen while locked: the program asks for the system's
lock itself, stays locked and starts a new watchdog. Copies that the program
did not start are no watchdogs and resume nothing, whatever they are handed.

Under Wine LockWorkStation always fails: the tests see the call in the relay
trace, not a lock."""

import os
import signal
import subprocess
import time

import harness
from harness import wait_until
from gestures import bring_prompt, expand, lock_by_click, unlock_with

PASSWORD = "pw"
LOCK_CALL = "Call user32.LockWorkStation("
REGISTRY = ((r"Software\Wine\WineDbg", "ShowCrashDialog", 0),
            (r"Software\Wine\Debug", "RelayInclude", "user32.LockWorkStation"))
SCREEN = (0, 0, 1024, 768)
BLACK = (0, 0, 0)
ATTEMPTS = "There were {} unsucesfull password cracking attempts"
MESSAGE = "Not yours."
COLOUR = (0x33, 0x99, 0x66)
NO_ATTEMPTS = 'There were "NO" attempts at accessing your system'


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

    def others(self, s, *known):
        return [pid for pid in s.wine_processes() if pid not in known]

    def wait_for_watchdog(self, s, program, other_than=()):
        found = wait_until(lambda: self.others(s, program, *other_than), 20, "the watchdog")
        self.assertEqual(self.others(s, program, *other_than), found, "more than one watchdog runs")
        self.assertEqual(s.wine_processes()[found[0]][1:], [],
                         "the watchdog's command line holds more than the program file")
        return found[0]

    def lock(self, s, program):
        lock_by_click(s)
        return self.wait_for_watchdog(s, program)

    def wrong(self, s, n):
        """n wrong passwords through the prompt, each answered."""
        bring_prompt(s)
        for i in range(n):
            s.set_text("TXTpwd1", f"wrong{i}")
            s.click("CMDunlocksys")
            s.msgbox(10)
            s.answer(harness.IDOK)

    def covered(self, s):
        """FRMlock shown over the whole screen, topmost, and the screen black
        but for the prompt."""
        lock = s.window("lock", visible=True)
        if not lock or tuple(lock["rect"]) != SCREEN or not lock["topmost"]:
            return False
        main = s.window("main", visible=True)
        l, t, r, b = main["rect"] if main else (0, 0, 0, 0)
        shot = s.screenshot()
        return all(shot.pixel(x, y) == BLACK for y in range(0, SCREEN[3], 16)
                   for x in range(0, SCREEN[2], 16) if not (l <= x < r and t <= y < b))

    def resumed(self, s, gone, watchdog):
        """The program `gone` lost while locked: its watchdog takes the lock
        up itself, covered again at once, and then starts a watchdog of its
        own. Returns the Unix pid of the program now (the watchdog's) and how
        long the cover took to come back; the new watchdog is new_watchdog."""
        t0 = time.monotonic()
        wait_until(lambda: self.covered(s), 10, "the cover back")
        covered_after = time.monotonic() - t0
        # A frozen process ended by the watchdog is gone for Windows; its Linux
        # process stays stopped until it is let go.
        self.assertTrue(gone not in s.wine_processes() or _stopped(gone), "the lost one runs on")
        self.assertIn(watchdog, s.wine_processes(), "the watchdog did not take the lock up")
        new = wait_until(lambda: self.others(s, watchdog, gone), 10, "a watchdog of its own")
        self.assertEqual(len(new), 1, "more than one watchdog started")
        self.assertEqual(s.wine_processes()[new[0]][1:], [],
                         "the new watchdog was handed a command line")
        self.new_watchdog = new[0]
        return watchdog, covered_after

    def unlock_reports(self, s, attempts):
        """The right password opens it and reports every wrong attempt."""
        bring_prompt(s)
        s.set_text("TXTpwd1", PASSWORD)
        s.click("CMDunlocksys")
        box = s.msgbox(10)
        self.assertIn(ATTEMPTS.format(attempts) if attempts else NO_ATTEMPTS, box["text"])
        s.answer(harness.IDOK)
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")

    def assert_as_it_was(self, s, program):
        """Unlocked, the watchdog gone, the password still set."""
        wait_until(lambda: self.others(s, program) == [], 10, "the watchdog to leave at the unlock")
        self.assertEqual(s.spi_get(), 0)
        self.assertTrue(s.control("CMDlock")["enabled"], "no password set after the unlock")
        self.assertTrue(s.control("CMDlock")["visible"])


class KillTest(WatchdogCase):
    def test_killed_while_locked_it_comes_back_and_unlocked_nothing(self):
        s = self.session(registry=REGISTRY)

        with self.step("killed unlocked, after a lock and an unlock"):
            trace, program = self.start(s, "unlocked")
            watchdog = self.lock(s, program)
            unlock_with(s, PASSWORD)
            wait_until(lambda: not self.others(s, program), 10,
                       "the watchdog to end at the unlock")
            os.kill(program, signal.SIGKILL)
            s.wait_exit(20)
            # No copy left, so none can call later; a call made before is in
            # the trace, written as it was made.
            self.assertEqual(s.wine_processes(), {})
            self.assertEqual(lock_calls(trace), 0, "the system's lock was asked for unlocked")
            self.assertEqual(s.spi_get(), 0)

        trace, program = self.start(s, "locked")
        watchdog = self.lock(s, program)
        self.wrong(s, 2)
        os.kill(program, signal.SIGKILL)
        again, covered_after = self.resumed(s, program, watchdog)
        # Reported, not asserted: how soon is a figure, not a test.
        print(f"\nkilled while locked: covered again {covered_after:.2f} s after the kill")
        self.assertEqual(lock_calls(trace), 1, "the system's lock asked for once")
        self.assertEqual(s.spi_get(), 1, "the suppression is not on again")
        self.assertIsNone(s.window("msgbox"), "a notice or message came up")
        self.wrong(s, 1)
        self.unlock_reports(s, 3)
        self.assert_as_it_was(s, again)

        # Locked again, and a fail-fast ends it where no handler of its own
        # runs: back again, with the count of the last lock.
        watchdog = self.lock(s, again)
        s.drive("failfast")
        again, _ = self.resumed(s, again, watchdog)
        self.unlock_reports(s, 3)
        self.assert_as_it_was(s, again)


class KilledWithOptionsTest(WatchdogCase):
    def test_the_lock_comes_back_with_its_colour_message_and_options(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        expand(s)
        s.set_text("TXTmessage", MESSAGE)
        s.click("CMDcolor")
        s.choose_colour(COLOUR)
        s.click("CMDapply")
        wait_until(lambda: s.window("lock"), 10, "Apply to make FRMlock")
        s.click("CMDoptions")
        watchdog = self.lock(s, program)
        os.kill(program, signal.SIGKILL)
        wait_until(lambda: s.window("lock", visible=True)
                   and s.pixel(SCREEN[2] - 3, SCREEN[3] - 3) == COLOUR, 10,
                   "the cover back in its colour")
        again = watchdog  # which took the lock up
        wait_until(lambda: self.others(s, watchdog, program), 10, "a watchdog of its own")
        # The message applied answers a wrong password, as before.
        bring_prompt(s)
        s.set_text("TXTpwd1", "wrong")
        s.click("CMDunlocksys")
        self.assertEqual(s.msgbox(10)["text"], MESSAGE)
        s.answer(harness.IDOK)
        self.unlock_reports(s, 1)
        self.assert_as_it_was(s, again)
        self.assertEqual(s.text("TXTmessage"), MESSAGE, "the options panel lost its text")


class StandDownTest(WatchdogCase):
    def test_a_dismissal_forged_from_outside_then_the_end_brings_it_back(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        # Another program tells the watchdog to leave through the block the
        # two share, and ends the program at once.
        self.assertGreaterEqual(s.drive("stand_down")["blocks"], 1)
        os.kill(program, signal.SIGKILL)
        again, _ = self.resumed(s, program, watchdog)
        self.assertIn(watchdog, s.wine_processes())

        # Told so again, the program left alive and locked: the watchdog asks
        # it, hears that it is locked, and stays, answering beats again.
        told = s.drive("stand_down")
        self.assertGreaterEqual(told["blocks"], 1)
        wait_until(lambda: s.drive("watchdog_answers")["answers"] >= told["answers"] + 2, 15,
                   "the watchdog to answer beats after the forged dismissal")
        self.assertEqual(self.others(s, again), [self.new_watchdog], "the watchdog left")
        self.assertTrue(self.covered(s))
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)


class FrozenTest(WatchdogCase):
    def test_the_program_frozen_while_locked_comes_back_above_another_window(self):
        self.frozen_twice_comes_back_above_another_window("win64")

    def test_the_32_bit_program_frozen_while_locked_comes_back_above_another_window(self):
        self.frozen_twice_comes_back_above_another_window("win32")

    def frozen_twice_comes_back_above_another_window(self, exe):
        """Frozen, with another program's topmost window shown over the cover
        at once: the copy that comes back puts that window beneath its cover
        within the time a fresh lock is given for one made after it (1.5 s
        from the new cover's showing), and so does the copy after it, frozen
        in its turn."""
        s = self.session(registry=REGISTRY, exe=exe)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        self.wrong(s, 1)
        left, top, right, bottom = (300, 200, 700, 500)
        for copy in ("the first copy", "the copy that came back"):
            # Past its first beat: from here a beat missed for 2 s is a freeze.
            wait_until(lambda: s.drive("watchdog_answers")["answers"] >= 1, 15,
                       f"the watchdog to answer a beat of {copy}")
            frozen = s.window("lock", visible=True)["pid"]
            os.kill(program, signal.SIGSTOP)
            self.addCleanup(lambda pid=program: _kill(pid))
            intruder = subprocess.Popen(
                harness.wine_command(harness.DRIVER, "intruder", left, top, right - left,
                                     bottom - top, "activate"),
                env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.addCleanup(lambda proc=intruder: harness._end_process(proc))
            self.assertIn('"ok":true', intruder.stdout.readline())
            wait_until(lambda: (lambda lock: lock and lock["pid"] != frozen)(
                s.window("lock", visible=True)), 15, f"a new cover after {copy} froze",
                interval=0.02)
            wait_until(lambda: s.screenshot().pixel((left + right) // 2, (top + bottom) // 2)
                       == BLACK, 1.5, f"the other program's window beneath the cover that "
                       f"came back after {copy} froze", interval=0)
            again, _ = self.resumed(s, program, watchdog)
            harness._end_process(intruder)
            intruder.stdout.close()
            _kill(program)  # the frozen one, ended for Windows, is let go for Linux
            wait_until(lambda: program not in s.wine_processes(), 10, "the frozen one to go")
            program, watchdog = again, self.new_watchdog
        self.unlock_reports(s, 1)
        self.assert_as_it_was(s, program)


class StoppedMidHashTest(WatchdogCase):
    def test_the_main_thread_stopped_in_the_middle_of_the_hash_is_found_as_a_freeze(self):
        """Another program suspends the program's main thread while the slow
        hash of an attempt holds it up (under Wine the owner may rewrite a
        thread's access rules and take every right; on Windows the Owner
        Rights entry refuses that): the thread that beats during the hash
        beats no more, and the watchdog finds the program frozen within its
        silence limit, not after the minute the busy beats may last, ends it
        and starts it again, covered."""
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        wait_until(lambda: s.drive("watchdog_answers")["answers"] >= 1, 15,
                   "the watchdog to answer a beat")
        bring_prompt(s)
        s.set_text("TXTpwd1", "wrong")
        t0 = time.monotonic()
        self.assertTrue(s.drive("stop_mid_hash")["held"],
                        "the main thread was not stopped in the middle of its work")
        # 2.5 s of silence and a look of the watchdog's, with room for a
        # loaded machine; the busy beats of old went on for a minute.
        wait_until(lambda: program not in s.wine_processes(), 8,
                   "the watchdog to end the stopped program")
        ended_after = time.monotonic() - t0
        again, covered_after = self.resumed(s, program, watchdog)
        print(f"\nstopped mid-hash: ended {ended_after:.2f} s after the stop, "
              f"covered again {covered_after:.2f} s later")
        self.assertEqual(s.spi_get(), 1, "the suppression is not on again")
        # The attempt never came to an answer: it is not counted.
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)


class WatchdogKilledTest(WatchdogCase):
    def test_the_watchdog_killed_or_frozen_while_locked_is_replaced(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        first = self.lock(s, program)
        self.assertEqual(lock_calls(trace), 0)

        os.kill(first, signal.SIGKILL)
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the program to ask for the system's lock")
        second = self.wait_for_watchdog(s, program, other_than=(first,))
        self.assertTrue(self.covered(s))
        self.assertEqual(s.spi_get(), 1)

        # Frozen: the program ends it and starts another; the program killed
        # then, and the frozen one, the lock still comes back.
        os.kill(second, signal.SIGSTOP)
        self.addCleanup(lambda: _kill(second))
        third = wait_until(lambda: self.others(s, program, first, second), 20,
                           "the frozen watchdog replaced")[0]
        self.assertGreaterEqual(lock_calls(trace), 2)
        os.kill(program, signal.SIGKILL)
        _kill(second)
        # The third loss within a minute: the watchdog takes the lock up and,
        # the restart budget spent, starts no watchdog of its own; it asks for
        # the system's lock once more (the program asked at each loss of a
        # watchdog, the watchdog at the program's).
        wait_until(lambda: self.covered(s), 10, "the cover back")
        wait_until(lambda: lock_calls(trace) >= 4, 10, "the budget spent")
        s.settle()
        self.assertEqual(self.others(s, third, program, second), [],
                         "a watchdog started past the budget")
        again = third
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)

        # Locked again at once after the unlock, with a whole budget: the
        # dismissed watchdog is gone before the new one starts, so that two
        # never run.
        fourth = self.lock(s, again)
        self.assertNotIn(fourth, (first, second, third))


class WatchdogKilledUnderABoxTest(WatchdogCase):
    def test_the_watchdog_killed_while_a_message_box_is_up_is_replaced(self):
        """A message box's modal loop waits on no process: the tick sees the
        watchdog's end for itself, and the box stays up meanwhile."""
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        first = self.lock(s, program)
        bring_prompt(s)
        s.set_text("TXTpwd1", "wrong")
        s.click("CMDunlocksys")
        box = s.msgbox(10)
        os.kill(first, signal.SIGKILL)
        wait_until(lambda: lock_calls(trace) >= 1, 10, "the program to ask for the system's lock")
        self.wait_for_watchdog(s, program, other_than=(first,))
        self.assertEqual(s.msgbox(1)["text"], box["text"], "the box went meanwhile")
        s.answer(harness.IDOK)
        self.assertTrue(self.covered(s))
        self.unlock_reports(s, 1)
        self.assert_as_it_was(s, program)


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
            copy = subprocess.Popen(harness.wine_command(s.exe),
                                    env=dict(s.env, WINEDEBUG="+relay"), cwd=str(s.dir),
                                    stdin=given, stdout=subprocess.DEVNULL, stderr=err)
        try:
            self.assertEqual(copy.wait(30), 0)
        finally:
            if copy.poll() is None:
                copy.kill()
        self.assertEqual(lock_calls(copy_trace), 0)

        # Started by another program that hands it what a watchdog gets, or a
        # block that tells it to resume a lock of that program's making: a
        # process handle that is not its parent's, or its parent's that runs
        # another file.
        for kind in ("program", "driver"):
            for handed in ("event", "block"):
                with self.step(f"handed a handle of the {kind} {handed}"):
                    answer = s.drive("forged_watchdog", harness._windows_path(s.exe), kind, 10000,
                                     handed, timeout=60)
                    self.assertTrue(answer["ended"], "it went on running")

        self.assertEqual(self.others(s, program), [watchdog])
        self.assertTrue(self.covered(s))
        self.assertEqual(s.spi_get(), 1)
        # Only the program's own lock, and the password opens it.
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, program)


class GuardedFromTheStartTest(WatchdogCase):
    def test_the_copies_started_while_locked_are_guarded_from_their_first_instant(self):
        """Another program of the user's that watches for new processes opens
        the watchdog, and the program its watchdog starts again, the moment
        each shows in the process list: the rights to end or suspend it, or
        to take its handles (the watchdog's include one of the program's that
        may end it, so both could be ended), are refused from the start, not
        only once the copy's own code has set its rules."""
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        caught = {}
        for trigger in ("lock", "failfast"):
            with self.step(f"the copy started after {trigger}"):
                caught[trigger] = s.drive("catch_child", trigger, 20000, timeout=60)
                self.assertFalse(caught[trigger]["process"], "the process opened with every right")
                self.assertFalse(caught[trigger]["thread"], "its first thread opened")
            if trigger == "lock":
                watchdog = self.wait_for_watchdog(s, program)
        again, _ = self.resumed(s, program, watchdog)
        self.unlock_reports(s, 0)
        self.assert_as_it_was(s, again)


class LoadedTest(WatchdogCase):
    def test_a_slow_hash_on_a_loaded_machine_is_no_freeze(self):
        """The program and its watchdog share one core with busy loops, so
        that the slow hash of an attempt takes seconds, longer than a beat
        may be missed: the program, busy but healthy, answers a wrong
        password itself, never ended and started again."""
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")
        watchdog = self.lock(s, program)
        wait_until(lambda: s.drive("watchdog_answers")["answers"] >= 1, 15,
                   "the watchdog to answer a beat")
        core = str(max(os.sched_getaffinity(0)))  # one of the cores this run may use
        for pid in (program, watchdog):
            subprocess.run(["taskset", "-a", "-p", "-c", core, str(pid)], check=True,
                           stdout=subprocess.DEVNULL)
        busy = [subprocess.Popen(["taskset", "-c", core, "python3", "-c", "while True: pass"])
                for _ in range(12)]
        # Loaded for the attempt only: the hash and the message's coming up.
        try:
            bring_prompt(s)
            s.set_text("TXTpwd1", "wrong")
            s.click("CMDunlocksys")
            self.assertIn("Password Incorrect", s.msgbox(90)["text"])
        finally:
            for loop in busy:
                loop.kill()
                loop.wait()
        self.assertIn(program, s.wine_processes(), "the busy program was ended")
        self.assertEqual(self.others(s, program, watchdog), [], "a program started again")
        self.assertEqual(lock_calls(trace), 0, "the busy program was taken for a frozen one")
        s.answer(harness.IDOK)
        self.unlock_reports(s, 1)
        self.assert_as_it_was(s, program)


def _stopped(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t", "Z")
    except OSError:
        return True


def _kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


if __name__ == "__main__":
    harness.main()
