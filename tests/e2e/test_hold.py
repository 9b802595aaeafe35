"""The lock holding beyond the cover, as far as Wine can show it: the
task-switching keys held back from another program's low-level keyboard hook
while locked and between Disable and Enable, and let through otherwise; a
refused log-off (or an end-session message sent by another program) leaving
the program, and its lock, as they were; a fault while
locked ending with the suppression off and a call of the system's own lock,
an unlocked fault without one.

Wine's virtual desktop has no task switcher or start menu: whether a key
"did" something proves nothing there, so the tests look at what reaches a hook
of their own, installed before the program's (the one installed last is called
first). The secure desktop of Ctrl+Alt+Del cannot be made under Wine; that part
is covered by the unit tests."""

import os
import signal
import time

import harness
from harness import IDYES, wait_until
from gestures import expand, lock_by_click, program_pid, unlock_with

PASSWORD = "pw"
# The marker pressed after each combination, and the up that a hook sees of
# it: the right Shift, which no combination holds (a left Shift up in the
# log could be a combination's own, seen before the marker itself came).
MARKER, MARKER_UP = "Shift_R", "up 0xa1"

# (xdotool keys, the virtual-key code whose down a hook sees)
HELD = (("alt+Tab", 0x09), ("alt+shift+Tab", 0x09), ("alt+Escape", 0x1B),
        ("ctrl+Escape", 0x1B), ("ctrl+shift+Escape", 0x1B), ("super", 0x5B),
        ("super+Tab", 0x09))
# Held while locked, but with letters or Space in them: tried only where no
# window of the program could take a letter as an access key, or Space as a
# press of the focused button. Win+Space and Win+Shift+Space are the
# layout's switch, which the program makes itself.
HELD_WITH_LETTERS = (("super+d", 0x44), ("super+ctrl+d", 0x44), ("super+r", 0x52),
                     ("super+space", 0x20), ("super+shift+space", 0x20))
# Alt+Shift and Ctrl+Shift are the layout's switches the user may have set,
# which the system makes.
PASSED_WHILE_LOCKED = (("a", 0x41), ("shift+b", 0x42), ("ctrl+alt+q", 0x51), ("BackSpace", 0x08),
                       ("alt+shift", 0xA0), ("ctrl+shift", 0xA0))
# The program puts its keyboard hook in place on a thread of its own, not
# waited for by Lock or Disable: the tests see it done in Wine's relay trace
# before they press keys it must hold back.
HOOK_TRACE = ((r"Software\Wine\Debug", "RelayInclude", "user32.SetWindowsHookExW"),)
HOOK_SET = "Ret  user32.SetWindowsHookExW("


class KeyLog:
    def __init__(self, s, path):
        self.s = s
        self.path = path

    def lines(self):
        return self.path.read_text().splitlines()

    def reaches(self, keys, vk):
        """Presses keys, then the marker; says whether the down of vk reached
        the logging hook in between."""
        mark = len(self.lines())
        self.s.key(keys)
        return f"down 0x{vk:02x}" in self.until_marker(mark)

    def until_marker(self, mark):
        """Presses the marker; the hook's lines from line `mark` on up to it,
        once it has reached the hook."""
        self.s.key(MARKER)
        seen = wait_until(lambda: (lambda new: new if MARKER_UP in new else None)(
            self.lines()[mark:]), 10, "the marker to reach the hook")
        return seen[:seen.index(MARKER_UP)]


class HoldCase(harness.E2ETestCase):
    def lock(self, s):
        lock_by_click(s)

    def unlock(self, s):
        unlock_with(s, PASSWORD)

    def assert_keys(self, log, combos, reach, when):
        for keys, vk in combos:
            self.assertEqual(log.reaches(keys, vk), reach,
                             f"{keys} {'did not reach' if reach else 'reached'} the hook {when}")


class TaskKeysTest(HoldCase):
    def hooks_set(self):
        return self.trace.read_text(errors="replace").count(HOOK_SET)

    def hook_set_since(self, before, what):
        wait_until(lambda: self.hooks_set() > before, 10, f"the program's keyboard hook {what}")

    def test_held_back_exactly_while_locked_and_between_disable_and_enable(self):
        s = self.session(registry=HOOK_TRACE)
        log = KeyLog(s, s.keylog())
        self.trace = s.dir / "hook.trace"
        s.launch(PASSWORD, debug="+relay", stderr=self.trace)
        s.accept_notice()
        # The pointer stays put from here on until the unlock: keys go to the
        # X window under it, and a move would bring the prompt.
        s.point_at_desktop()
        self.assert_keys(log, HELD, True, "before any lock")

        hooks = self.hooks_set()
        self.lock(s)
        self.hook_set_since(hooks, "after Lock")
        self.assert_keys(log, HELD + HELD_WITH_LETTERS, False, "while locked")
        self.assert_keys(log, PASSED_WHILE_LOCKED, True, "while locked")
        self.assertTrue(s.alive())
        self.assertIsNotNone(s.window("lock", visible=True))

        self.unlock(s)
        s.point_at_desktop()
        self.assert_keys(log, HELD, True, "after the unlock")

        # Apply makes the lock screen, hidden: the desktop keeps working.
        expand(s)
        s.set_text("TXTmessage", "Wrong.")
        s.click("CMDapply")
        wait_until(lambda: s.window("lock"), 10, "Apply to make FRMlock")
        self.assert_keys(log, HELD, True, "after Apply")

        hooks = self.hooks_set()
        s.click("CMDd")
        wait_until(lambda: s.spi_get() == 1, 10, "the suppression after Disable")
        self.hook_set_since(hooks, "after Disable")
        self.assert_keys(log, HELD, False, "after Disable")
        s.click("CMDe")
        wait_until(lambda: s.spi_get() == 0, 10, "the suppression off after Enable")
        self.assert_keys(log, HELD, True, "after Enable")

        # Locked by its access key with Alt still held: the Tab that follows
        # is still Alt+Tab to the hook, which came after Alt went down.
        mark = len(log.lines())
        hooks = self.hooks_set()
        s.xdotool("keydown", "alt")
        s.key("l")
        wait_until(lambda: s.window("lock", visible=True), 10, "Alt+L to lock")
        self.hook_set_since(hooks, "after Alt+L")
        s.key("Tab")
        s.xdotool("keyup", "alt")
        new = log.until_marker(mark)
        self.assertIn("down 0x4c", new, "Alt+L did not reach the hook")
        self.assertNotIn("down 0x09", new, "Alt+Tab reached the hook with Alt held through Lock")


class StallTest(HoldCase):
    """Windows removes a low-level hook that does not answer in time, without
    a word; Wine never does. What Wine shows: after the program stood still
    (SIGSTOP, SIGCONT) its hook is made again, and the keys stay held. (Its
    watchdog counts a program silent for 2 s as frozen: a stall that, with
    the time since the last tick, comes to more than that has the watchdog
    start the program again instead, whose hook shows the same.)"""

    HOOK_CALL = "Call user32.SetWindowsHookExW(0000000d,"  # WH_KEYBOARD_LL
    REGISTRY = ((r"Software\Wine\Debug", "RelayInclude", "user32.SetWindowsHookExW"),)
    STILL_S = 1.3  # more than the 1.2 s between two ticks that count as a stall

    def test_after_a_stall_the_hook_is_made_again_and_the_keys_stay_held(self):
        s = self.session(registry=self.REGISTRY)
        log = KeyLog(s, s.keylog())
        trace = s.dir / "hooks.trace"
        s.launch(PASSWORD, debug="+relay", stderr=trace)
        s.accept_notice()

        def hooks():
            return trace.read_text(errors="replace").count(self.HOOK_CALL)

        s.point_at_desktop()
        self.lock(s)
        wait_until(lambda: hooks() >= 1, 10, "the hook")
        # A tick made late by a loaded machine remakes it too: counted from here.
        before = hooks()
        pid = program_pid(s)
        os.kill(pid, signal.SIGSTOP)
        try:
            time.sleep(self.STILL_S)  # the stall itself, not a wait for something
        finally:
            os.kill(pid, signal.SIGCONT)
        wait_until(lambda: hooks() > before, 10, "the hook made again")
        self.assert_keys(log, HELD, False, "after the stall")
        self.assert_keys(log, PASSED_WHILE_LOCKED, True, "after the stall")
        self.unlock(s)
        # The old hooks went with their replacement: nothing holds keys now.
        self.assert_keys(log, HELD[:2], True, "after the unlock")


class RefusedLogoffTest(HoldCase):
    def test_a_refused_logoff_leaves_the_program_and_its_lock_as_they_were(self):
        s = self.session()
        listener = s.listen(refuse=True)
        s.launch(PASSWORD)
        s.accept_notice()

        def queries():
            return [line for line in listener.read_text().split("\n")
                    if line.startswith("WM_QUERYENDSESSION")]

        # Unlocked, at once after Yes.
        expand(s)
        s.click("CMDlogoff")
        s.msgbox(10)
        s.answer(IDYES)
        wait_until(lambda: "WM_ENDSESSION wParam=0" in listener.read_text(), 20,
                   "the listener to refuse and hear the cancel")
        s.settle()  # the request's answer has been handled: an end would have come
        self.assertTrue(s.alive(), "a refused log-off ended the program")
        self.assertIsNotNone(s.window("main", visible=True))
        self.assertIsNone(s.window("msgbox"))

        # Locked, a minute after Ok.
        s.click("OPTlogoff")
        wait_until(lambda: s.control("Slider1")["enabled"], 5, "Slider1 to be enabled")
        s.click("CMDok")
        armed = time.monotonic()
        self.lock(s)
        wait_until(lambda: len(queries()) == 2, 90, "the timed log-off request")
        self.assertGreaterEqual(time.monotonic() - armed, 55)
        # A few ticks more: the request is not repeated. A time, since a tick
        # that asks nothing shows nothing: TMRend ticks each second, so 2.5 s
        # hold two ticks unless the program's thread stood still for more
        # than half a second, far longer than a loaded 2-core machine keeps
        # a thread that was woken waiting.
        time.sleep(2.5)
        self.assertEqual(len(queries()), 2, "the refused request was made again")
        self.assertTrue(s.alive(), "a refused log-off ended the program")
        lock = s.window("lock", visible=True)
        self.assertIsNotNone(lock, "the cover went")
        self.assertTrue(lock["topmost"])
        self.assertEqual(s.spi_get(), 1)

        # An end-session message from another program, with no session
        # ending, opens nothing either.
        for target in ("main", "lock"):
            s.drive("endsession", target, check=False)
        s.settle()  # and what its handling posted
        self.assertTrue(s.alive(), "a sent WM_ENDSESSION ended the locked program")
        self.assertIsNotNone(s.window("lock", visible=True), "the cover went")
        self.assertEqual(s.spi_get(), 1)

        self.unlock(s)
        self.assertTrue(s.alive())
        self.assertEqual(s.spi_get(), 0)


class FaultTest(HoldCase):
    REGISTRY = ((r"Software\Wine\WineDbg", "ShowCrashDialog", 0),
                (r"Software\Wine\Debug", "RelayInclude", "user32.LockWorkStation"))

    def faulted(self, s, name, steps):
        """Starts the program traced, runs steps, faults it from outside;
        returns the trace once it has ended."""
        trace = s.dir / f"{name}.trace"
        s.launch(PASSWORD, debug="+relay", stderr=trace)
        s.accept_notice()
        steps()
        wait_until(lambda: s.spi_get() == 1, 10, "the suppression on")
        s.drive("fault")
        s.wait_exit(30)
        return trace.read_text(errors="replace")

    def test_a_fault_while_locked_ends_in_the_system_lock_and_unlocked_without(self):
        s = self.session(registry=self.REGISTRY)

        # Locked, the watchdog takes over: the system's lock asked for, and
        # the program started again, locked, which the password opens.
        trace = self.faulted(s, "locked", lambda: self.lock(s))
        self.assertIn("Call user32.LockWorkStation(", trace)
        wait_until(lambda: s.window("lock", visible=True), 20, "the lock back")
        unlock_with(s, PASSWORD)
        s.click("CMDexit")
        wait_until(lambda: not s.wine_processes(), 20, "the program started again to end")
        self.assertEqual(s.spi_get(), 0, "the suppression outlived the program")

        def apply():
            expand(s)
            s.set_text("TXTmessage", "Wrong.")
            s.click("CMDapply")
            wait_until(lambda: s.window("lock"), 10, "Apply to make FRMlock")

        trace = self.faulted(s, "unlocked", apply)
        self.assertEqual(s.spi_get(), 0, "the suppression outlived the fault")
        self.assertNotIn("Call user32.LockWorkStation(", trace)


if __name__ == "__main__":
    harness.main()
