"""Guesses typed as fast as a keystroke injector types them: after five wrong
passwords in a row each further one waits longer before it is checked, the
prompt shows the wait and what is left of it, nothing typed during the wait is
checked or counted, and what was typed is checked by Enter after it. Each wait
runs from the OK of the wrong-password message, however long that was open."""

import re
import time

import harness
from harness import wait_until
from gestures import bring_prompt, most_checked_within

PASSWORD = "Open-Sesame"
WM_COMMAND = 0x0111
WAIT = re.compile(r"Wait (\d+) s")


def attempts(text):
    m = re.fullmatch(r"There were (\d+) unsucesfull password cracking attempts at gaining "
                     r"access to your computer\.", text)
    return int(m.group(1)) if m else None


class GuessingTest(harness.E2ETestCase):
    def locked_with_the_prompt_up(self):
        """A session locked with the command-line password, its prompt up."""
        s = self.session()
        s.launch(PASSWORD)
        s.accept_notice()
        s.key("alt+l")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        bring_prompt(s)
        return s

    def test_typed_guesses_are_slowed_and_the_wait_is_shown(self):
        s = self.locked_with_the_prompt_up()

        # Each guess and its Return; the next Return answers the wrong
        # password's message box, as it would for an injector that only types.
        started = time.monotonic()
        burst = []
        for i in range(40):
            burst += list(f"guess{i}") + ["Return"]  # letters and digits are their keysyms
        s.xdotool("key", "--delay", "8", *burst)
        # Then one guess whenever the prompt takes one, until a wait long
        # enough to type into comes.
        more = iter(range(40, 100))
        deadline = time.monotonic() + 90
        while True:
            self.assertLess(time.monotonic(), deadline, "no wait of 5 s or more came")
            if s.window("msgbox"):
                s.answer(harness.IDOK)
                continue
            wait = WAIT.fullmatch(s.text("LBLpwd1"))
            if wait and int(wait.group(1)) >= 5:
                # The wait shows before the message box of the attempt that
                # started it, which may be on its way.
                if s.drive("foreground")["window"] == "msgbox":
                    s.answer(harness.IDOK)
                    continue
                break
            if not wait:
                s.xdotool("key", "--delay", "8", *f"guess{next(more)}", "Return")
            time.sleep(0.2)
        with self.step("the prompt shows the wait, Unlock disabled"):
            self.assertFalse(s.control("CMDunlocksys")["enabled"])
            s.save_artifact("guessing-wait", crop=s.main()["rect"])

        # The right password typed during the wait: Enter checks nothing, and
        # no message box comes.
        s.key("End", "shift+Home", "BackSpace")
        s.type_text(PASSWORD)
        self.assertTrue(WAIT.fullmatch(s.text("LBLpwd1")), "the wait ended while typing")
        s.key("Return")
        # Nor does an Unlock click posted by another program.
        unlock = s.control("CMDunlocksys")
        s.drive("post", "main", WM_COMMAND, unlock["id"], int(unlock["hwnd"], 16))
        s.keys_handled()  # Enter's too, and then the posted click
        self.assertIsNone(s.window("msgbox"), "a message box during the wait")
        self.assertIsNotNone(s.window("lock", visible=True))
        self.assertEqual(s.text("TXTpwd1"), PASSWORD)  # what was typed stays

        wait_until(lambda: s.text("LBLpwd1") == "Enter Password:", 40, "the wait to end")
        self.assertTrue(s.control("CMDunlocksys")["enabled"])
        s.key("Return")  # after the wait, Enter checks what was typed
        box = s.msgbox(20)
        elapsed = time.monotonic() - started
        s.answer(harness.IDOK)
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        checked = attempts(box["text"])
        self.assertIsNotNone(checked, box["text"])
        # At least the eight whose waits came, and no more than the schedule
        # lets through in the time the guessing took.
        self.assertGreaterEqual(checked, 8)
        self.assertLessEqual(checked, most_checked_within(elapsed))

    def test_each_wait_runs_from_the_ok_of_its_message(self):
        s = self.locked_with_the_prompt_up()
        for i in range(6):
            wait_until(lambda: s.control("CMDunlocksys")["enabled"], 10, "Unlock to be enabled")
            s.set_text("TXTpwd1", "guess")
            s.click("CMDunlocksys")
            s.msgbox(10)
            if i < 5:
                s.answer(harness.IDOK)
        # The sixth's message read for longer than its wait of 2 s: the wait
        # has not started yet, and starts whole at OK. A time, not a wait for
        # an event: the message has to stay up for longer than the wait would
        # run (a tick that comes late on a loaded machine only makes a wait
        # that ran show longer).
        time.sleep(3)
        self.assertEqual(s.text("LBLpwd1"), "Wait 2 s")
        self.assertFalse(s.control("CMDunlocksys")["enabled"])
        s.answer(harness.IDOK)
        closed = time.monotonic()
        self.assertTrue(WAIT.fullmatch(s.text("LBLpwd1")), s.text("LBLpwd1"))
        wait_until(lambda: s.control("CMDunlocksys")["enabled"], 10, "the wait to end")
        self.assertGreaterEqual(time.monotonic() - closed, 1.5)
        self.assertEqual(s.text("LBLpwd1"), "Enter Password:")


if __name__ == "__main__":
    harness.main()
