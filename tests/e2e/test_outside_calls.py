"""Plain window calls that another program of the same user can make while
the program is locked: buttons enabled, shown and clicked, a window region
cut into the cover, a layered and transparent cover, the cover put inside
another window, a window that puts itself above the cover again and again,
the password box asked to show or copy its text, the prompt maximised, Enter
held down on a wrong password. Each time the desktop stays covered and only
the password opens the lock, or the system's own lock is asked for (Wine has
none: the call is seen in the relay trace). Beside them, the starts that
could make a lock no one can open, or end without a word."""

import subprocess
import time

import harness
from cases import INTRUDER_RECT, HoldCase
from gestures import COLLAPSED, height, type_into
from harness import IDOK, wait_until
from texts import BLACK, INITIAL_MESSAGE, SCREEN, attempts_text

PASSWORD = "my secret"
RELAY = ((r"Software\Wine\Debug", "RelayInclude", "user32.LockWorkStation"),)
SYSTEM_LOCK = "Call user32.LockWorkStation("
SW_SHOW = 5
WS_MAXIMIZE = 0x01000000
WS_EX_TRANSPARENT, WS_EX_LAYERED = 0x20, 0x80000
EM_SETSEL, EM_SETPASSWORDCHAR = 0xB1, 0xCC
WM_CUT, WM_COPY, WM_SYSCOMMAND = 0x300, 0x301, 0x112
SC_SIZE, SC_MAXIMIZE = 0xF000, 0xF030
ONE_COPY_NAME = r"Local\Holdrim2.OneCopy"

TOO_LONG = ("The password on the command line was not set: it is longer than the 4096 "
            "characters the password box takes, so it could never be typed to unlock. Type a "
            "password into the two boxes, then Test and Set Password it.")
UNTYPEABLE = ("The password on the command line was not set: it holds a Tab or another control "
              "character, which cannot be typed into the password box, so it could never be "
              "typed to unlock. Type a password into the two boxes, then Test and Set Password "
              "it.")


class OutsideCase(HoldCase):
    def start_traced(self, s):
        """Started with LockWorkStation traced, locked; returns the desktop's
        colour."""
        self.trace = s.dir / "relay.trace"
        return self.start_locked(s, PASSWORD, debug="+relay", stderr=self.trace)

    def system_locks(self):
        return self.trace.read_text(errors="replace").count(SYSTEM_LOCK)

    def covered(self, s):
        """FRMlock shown over the whole screen, topmost, and the screen black
        but for the prompt."""
        lock = s.window("lock", visible=True)
        if not lock or lock["rect"] != SCREEN or not lock["topmost"]:
            return False
        main = s.window("main", visible=True)
        l, t, r, b = main["rect"] if main else (0, 0, 0, 0)
        shot = s.screenshot()
        return not any(shot.pixel(x, y) != BLACK for y in range(0, SCREEN[3], 8)
                       for x in range(0, SCREEN[2], 8) if not (l <= x < r and t <= y < b))

    def assert_covered_or_handed_over(self, s, what, locks_before, shape_back):
        """Within 1.5 s the cover is back in its shape over the whole screen,
        or the system's lock has been asked for; the program runs on, locked."""
        wait_until(lambda: (shape_back() and self.covered(s))
                   or self.system_locks() > locks_before, 1.5,
                   f"the cover back, or the system's lock, after {what}")
        self.assert_holds(s)

    def click_from_outside(self, s, *names):
        """Each button enabled and shown by another program, then clicked."""
        for name in names:
            s.drive("enable", name, 1)
            s.drive("showwindow", name, SW_SHOW)
            s.click(name)

    def assert_nothing_answers(self, s):
        s.settle()  # the posted clicks have been handled
        self.assertIsNone(s.window("msgbox"), "a click answered")
        self.assertTrue(self.covered(s))


class ControlsTest(OutsideCase):
    def test_controls_enabled_and_clicked_from_outside_do_nothing_while_locked(self):
        s = self.session(registry=RELAY)
        desktop = self.start_traced(s)
        self.bring_prompt(s)

        with self.step("Exit, Test, Options and Lock, enabled and shown"):
            self.click_from_outside(s, "CMDexit", "CMDtest", "CMDoptions", "CMDlock")
            self.assert_nothing_answers(s)
            self.assert_holds(s, prompt_shown=True)
            self.assertEqual(height(s), COLLAPSED)

        with self.step("Set Password, enabled, with a new text in both boxes"):
            s.set_text("TXTpwd2", "taken over")  # hidden while locked
            s.set_text("TXTpwd1", "taken over")
            s.drive("enable", "CMDset", 1)
            s.click("CMDset")
            self.assert_nothing_answers(s)
            s.set_text("TXTpwd2", "")

        with self.step("the options panel's buttons, enabled and shown"):
            # Enable would switch Ctrl+Alt+Del back on; Ok, Log off...
            self.click_from_outside(s, "CMDe", "CMDok", "CMDlogoff", "CMDapply")
            self.assert_nothing_answers(s)
            self.assert_holds(s, prompt_shown=True)

        with self.step("only the password set before the lock opens it"):
            s.set_text("TXTpwd1", "taken over")
            s.click("CMDunlocksys")
            self.assertEqual(s.msgbox(10)["text"], INITIAL_MESSAGE)
            s.answer(IDOK)
            self.assert_only_the_password_opens(s, PASSWORD, desktop)
        self.assertEqual(self.system_locks(), 0)


class ShapeTest(OutsideCase):
    def test_the_cover_keeps_its_shape_or_hands_over_to_the_system(self):
        s = self.session(registry=RELAY)
        desktop = self.start_traced(s)

        with self.step("a 1x1 window region"):
            before = self.system_locks()
            s.drive("setrgn", "lock", 0, 0, 1, 1)
            self.assert_covered_or_handed_over(
                s, "SetWindowRgn", before, lambda: not s.drive("region", "lock")["region"])

        with self.step("layered and transparent, alpha 0"):
            before = self.system_locks()
            s.drive("addexstyle", "lock", WS_EX_LAYERED | WS_EX_TRANSPARENT)
            self.assert_covered_or_handed_over(
                s, "WS_EX_LAYERED | WS_EX_TRANSPARENT", before,
                lambda: not s.window("lock")["exstyle"] & (WS_EX_LAYERED | WS_EX_TRANSPARENT))

        with self.step("put inside another program's window"):
            intruder = self.start_intruder(s, "quiet")
            host = next(w for w in s.windows() if w["class"] == "Hr2Drive.Intruder")
            cover = s.window("lock")["hwnd"]  # not found as "lock" while it is a child
            before = self.system_locks()
            s.drive("setparent", cover, host["hwnd"])
            self.assert_covered_or_handed_over(
                s, "SetParent", before, lambda: s.drive("parent", cover)["top_level"])
            self.end_intruder(intruder)

        with self.step("owned by another program's window"):
            # Minimised, or hidden, an owner takes the windows it owns along.
            intruder = self.start_intruder(s, "quiet")
            host = next(w for w in s.windows() if w["class"] == "Hr2Drive.Intruder")
            owner = s.drive("parent", "lock")["owner"]
            before = self.system_locks()
            self.assertEqual(s.drive("setowner", "lock", host["hwnd"])["owner"], host["hwnd"])
            self.assert_covered_or_handed_over(
                s, "another owner", before, lambda: s.drive("parent", "lock")["owner"] == owner)
            self.end_intruder(intruder)

        with self.step("the right password still opens, and only it"):
            self.assert_only_the_password_opens(s, PASSWORD, desktop)


class FightTest(OutsideCase):
    def test_a_window_that_keeps_coming_above_the_cover_gets_the_systems_lock(self):
        s = self.session(registry=RELAY)
        desktop = self.start_traced(s)
        self.assertEqual(self.system_locks(), 0)
        left, top, right, bottom = INTRUDER_RECT
        fighter = subprocess.Popen(
            harness.wine_command(harness.DRIVER, "intruder",
                                 *(left, top, right - left, bottom - top), "fight"),
            env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(self.end_intruder, fighter)
        self.assertIn('"ok":true', fighter.stdout.readline())
        # Three put-backs within five seconds, then above again: the ticks
        # see it within about five seconds.
        wait_until(lambda: self.system_locks() >= 1, 15, "the system's lock to be asked for")
        self.assert_holds(s, prompt_shown=False)  # and the program stays locked behind it
        self.end_intruder(fighter)
        wait_until(lambda: self.covered(s), 3, "the cover over the whole screen")
        self.assert_only_the_password_opens(s, PASSWORD, desktop)


class PromptTest(OutsideCase):
    def test_the_password_box_and_the_prompt_keep_to_themselves(self):
        s = self.session(registry=RELAY)
        desktop = self.start_traced(s)
        self.bring_prompt(s)
        type_into(s, "TXTpwd1", "half typed")

        with self.step("EM_SETPASSWORDCHAR 0 and WM_COPY, WM_CUT are refused"):
            s.drive("send", "TXTpwd1", EM_SETPASSWORDCHAR, 0, 0)
            self.assertEqual(s.drive("passchar", "TXTpwd1")["char"], "*")
            s.drive("clipboard", "marker")
            s.drive("send", "TXTpwd1", EM_SETSEL, 0, -1 & 0xFFFFFFFFFFFFFFFF)
            for message in (WM_COPY, WM_CUT):
                s.drive("send", "TXTpwd1", message, 0, 0)
            self.assertEqual(s.drive("clipboard")["text"], "marker")
            self.assertEqual(s.text("TXTpwd1"), "half typed")  # the program's own reads

        with self.step("SC_MAXIMIZE and SC_SIZE leave the prompt as it is"):
            before = s.main()
            for command in (SC_MAXIMIZE, SC_SIZE):
                s.drive("post", "main", WM_SYSCOMMAND, command, 0)
            s.settle()  # the posted commands have been handled
            after = s.main()
            self.assertEqual(after["rect"], before["rect"])
            self.assertFalse(after["style"] & WS_MAXIMIZE)

        with self.step("Enter held down on a wrong password is one attempt"):
            type_into(s, "TXTpwd1", "wrong")
            s.xdotool("keydown", "Return")
            time.sleep(3.0)  # the keyboard repeats the key many times meanwhile
            s.xdotool("keyup", "Return")
            # The attempt is over once its message box is up, or once the
            # repeats have closed it and left the text selected.
            wait_until(lambda: s.window("msgbox") or (lambda sel: (sel["start"], sel["end"]))(
                s.drive("getsel", "TXTpwd1")) == (0, len("wrong")), 20, "the held Enter's attempt")
            if s.window("msgbox"):
                s.answer(IDOK)
            type_into(s, "TXTpwd1", PASSWORD)
            s.key("Return")
            self.assertEqual(s.msgbox(10)["text"], attempts_text(1))
            s.answer(IDOK)
            self.assert_unlocked(s, desktop)
        self.assertEqual(self.system_locks(), 0)


class StartTest(OutsideCase):
    def test_a_command_line_password_no_one_could_type_is_not_set(self):
        s = self.session()
        for name, args, text in (("longer than the box", ["x" * 4097], TOO_LONG),
                                 ("holding a Tab", ["my\tsecret"], UNTYPEABLE)):
            with self.step(name):
                s.launch(*args)
                notice = s.msgbox(20)
                s.answer(harness.IDYES)
                wait_until(lambda: (s.window("msgbox") or {}).get("hwnd") not in
                           (None, notice["hwnd"]), 10, "the message after the notice")
                box = s.msgbox(10)
                self.assertEqual((box["text"], box["icon"]), (text, "stop"), box["icon_scores"])
                s.answer(IDOK)
                wait_until(lambda: s.window("main", visible=True), 10, "FRMmain to show")
                self.assertFalse(s.control("CMDlock")["enabled"])
                s.point_at_desktop()
                self.set_password_through_the_boxes(s, "typed")
                s.click("CMDexit")
                s.wait_exit(10)

    def test_a_second_start_says_so_when_another_program_holds_the_one_copy_name(self):
        # An object of another kind under the name is held as surely as a
        # mutex: the program cannot make its own under it.
        s = self.session()
        for kind in ("mutex", "event", "semaphore"):
            with self.step(f"held by a {kind}"):
                holder = subprocess.Popen(
                    harness.wine_command(harness.DRIVER, "hold_name", ONE_COPY_NAME, kind),
                    env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
                try:
                    self.assertIn('"ok":true', holder.stdout.readline())
                    s.launch()
                    box = s.msgbox(20)
                    self.assertTrue(box["text"].startswith("Holdrim2 cannot start: another "
                                                           "program holds the name"), box["text"])
                    s.answer(IDOK)
                    self.assertEqual(s.wait_exit(10), 1)
                    self.assertEqual(s.spi_get(), 0)
                finally:
                    self.end_intruder(holder)


if __name__ == "__main__":
    harness.main()
