"""The lock tried from outside, as a hostile program or a passer-by would: a
WM_QUIT or a forged WM_TIMER posted to the program, a huge WM_SETTEXT, the
cover minimised, hidden or moved, a click posted to Lock under the file
chooser, a second copy, texts that differ only in an unpaired surrogate, and
other programs' always-on-top and ordinary windows above the cover. Each time the lock
holds, and only the password opens it."""

import subprocess
import time

import harness
from cases import HoldCase, WithTaskbar, wait_above, z_order
from gestures import expand
from harness import IDOK, wait_until
from texts import BLACK, INITIAL_MESSAGE, SCREEN, attempts_text

INTRUDER_CLASS = "Hr2Drive.Intruder"
IDCANCEL = 2
WM_QUIT, WM_TIMER, WM_SYSCOMMAND, WM_CONTEXTMENU = 0x12, 0x113, 0x112, 0x7B
MENU_CLASS = "#32768"
SC_SIZE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE = 0xF000, 0xF010, 0xF020, 0xF030
SW_HIDE, SW_MINIMIZE = 0, 6
TEXT_LIMIT = 4096
ORDINARY_RECT = (40, 420, 340, 620)  # clear of the prompt


def menu_shown(s):
    return any(w["class"] == MENU_CLASS for w in s.windows())


def beneath_the_cover(s, cls):
    order = z_order(s)
    return cls in order and order.index(harness.LOCK_CLASS) < order.index(cls)


class ForgedMessagesTest(HoldCase):
    def test_messages_of_another_program_leave_the_lock(self):
        s = self.session()
        desktop = self.start_locked(s)

        with self.subTest("WM_QUIT posted to the program's thread"):
            s.drive("post_thread", "lock", WM_QUIT, 0, 0)
            self.assert_holds(s, prompt_shown=False)

        # A timer procedure that the program would call with its own window:
        # DestroyWindow takes the cover away.
        proc = s.drive("proc_address", "user32.dll", "DestroyWindow")["address"]
        with self.subTest("WM_TIMER with a timer procedure in lParam"):
            for target in ("lock", "main"):
                s.drive("post", target, WM_TIMER, 1, proc)
            self.assert_holds(s, prompt_shown=False)

        with self.subTest("WM_TIMER under a menu that another program opened in an idle lock"):
            # Idle for two ticks and more: the watchdog answers once a tick.
            answers = s.drive("watchdog_answers")["answers"]
            wait_until(lambda: s.drive("watchdog_answers")["answers"] >= answers + 3, 15,
                       "three ticks of an idle lock")
            # Sent, as another program can: the password box's own menu
            # opens with its modal loop, which dispatches what is posted.
            s.drive("send_notify", "TXTpwd1", WM_CONTEXTMENU, 0, (200 << 16) | 200)
            wait_until(lambda: menu_shown(s), 10, "the box's menu to open")
            for target in ("lock", "main"):
                s.drive("post", target, WM_TIMER, 1, proc)
            s.key("Escape")  # taken after what was posted before it
            wait_until(lambda: not menu_shown(s), 10, "the menu to close")
            self.assert_holds(s, prompt_shown=False)

        with self.subTest("WM_TIMER and WM_QUIT under the program's own message box"):
            self.bring_prompt(s)
            s.set_text("TXTpwd1", "wrong")
            s.click("CMDunlocksys")
            box = s.msgbox(10)
            s.drive("post", box["hwnd"], WM_TIMER, 1, proc)
            s.settle()  # the box's loop has dispatched the posted timer: a fault would show
            self.assertTrue(s.alive(), "the program ended")
            s.drive("post_thread", "lock", WM_QUIT, 0, 0)  # closes the box, not the lock
            wait_until(lambda: s.window("msgbox") is None, 10, "the message box to close")
            self.assert_holds(s, prompt_shown=True)
            self.assertTrue(s.main()["enabled"], "the prompt is left disabled")

        with self.subTest("a huge WM_SETTEXT is refused by every text box"):
            for name in ("TXTpwd1", "TXTpwd2", "TXTmessage"):
                before = s.text(name)
                self.assertEqual(s.drive("settext_long", name, 1_000_000)["result"], 0, name)
                self.assertEqual(s.text(name), before, name)
            # Up to the limit the text is taken, as from any program.
            self.assertEqual(s.drive("settext_long", "TXTpwd1", TEXT_LIMIT)["result"], 1)
            self.assertEqual(len(s.text("TXTpwd1")), TEXT_LIMIT)
            self.assert_holds(s, prompt_shown=True)

        with self.subTest("the right password still opens, and only it"):
            self.assert_only_the_password_opens(s, "my secret", desktop)

        with self.subTest("WM_QUIT while unlocked ends the program with Ctrl+Alt+Del back"):
            expand(s)
            s.click("CMDd")  # Disable: the suppression on without a lock
            wait_until(lambda: s.spi_get() == 1, 5, "the suppression to come on")
            s.drive("post_thread", "main", WM_QUIT, 0, 0)
            s.wait_exit(10)
            self.assertEqual(s.spi_get(), 0)


class CoverHoldsTest(HoldCase):
    def assert_cover_back(self, s, what):
        """Within 1.5 s: FRMlock shown, in its place, on top, and the screen black
        but for the prompt."""
        wait_until(lambda: (lambda lock: lock and lock["rect"] == SCREEN and lock["topmost"]
                            and not lock["style"] & 0x20000000)(s.window("lock", visible=True)),
                   1.5, f"the cover back after {what}")
        main = s.window("main", visible=True)
        l, t, r, b = main["rect"] if main else (0, 0, 0, 0)

        def uncovered():
            shot = s.screenshot()
            return [(x, y) for y in range(0, SCREEN[3], 4) for x in range(0, SCREEN[2], 4)
                    if not (l <= x < r and t <= y < b) and shot.pixel(x, y) != BLACK][:5]

        # Drawn, too: with Wine's taskbar the cover is put back on top of it
        # a moment after it is back in its place.
        deadline = time.monotonic() + 1.5
        while (left := uncovered()) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(left, [], f"the desktop shows after {what}")

    def test_the_cover_keeps_its_place_and_windows_go_beneath_it(self):
        s = self.session()
        desktop = self.start_locked(s)

        with self.subTest("system commands on the cover"):
            for command in (SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_MOVE):
                s.drive("post", "lock", WM_SYSCOMMAND, command, 0)
                self.assert_cover_back(s, f"WM_SYSCOMMAND {command:#x}")
            self.assert_holds(s, prompt_shown=False)

        with self.subTest("ShowWindow and SetWindowPos from another program"):
            for args in (("showwindow", "lock", SW_HIDE), ("showwindow", "lock", SW_MINIMIZE),
                         ("setpos", "lock", "none", 100, 100, 300, 200),
                         ("setpos", "lock", "notopmost", 0, 0, 0, 0, 0x3),
                         ("setpos", "lock", "bottom", 0, 0, 0, 0, 0x3),
                         ("setpos", "lock", "top", 0, 0, 0, 0, 0x83)):  # SWP_HIDEWINDOW
                s.drive(*args)
                self.assert_cover_back(s, " ".join(map(str, args)))
            self.assert_holds(s, prompt_shown=False)

        for how in ("activate", "quiet"):
            with self.subTest("a topmost window of another program", how=how):
                intruder = self.start_intruder(s, how)
                wait_until(lambda: beneath_the_cover(s, INTRUDER_CLASS), 1.5,
                           "the window to go beneath the cover")
                self.assert_cover_back(s, f"a topmost window shown ({how})")
                self.assertNotEqual(s.drive("foreground")["class"], INTRUDER_CLASS)
                self.end_intruder(intruder)

        for prompt in (False, True):
            with self.subTest("an ordinary window another program opens stays out of sight",
                              prompt=prompt):
                # Beneath the cover, as it should be, Wine's virtual desktop
                # yet drew it over the cover until the next mouse move or key.
                if prompt:
                    self.bring_prompt(s)
                intruder = self.start_intruder(s, "ordinary", ORDINARY_RECT)
                wait_until(lambda: beneath_the_cover(s, INTRUDER_CLASS), 1.5,
                           "the window to be beneath the cover")
                wait_until(lambda: s.screenshot().count_unlike(BLACK, ORDINARY_RECT, step=4) == 0,
                           2, "the window out of sight")
                if prompt:
                    wait_above(s, harness.MAIN_CLASS)
                    self.assertEqual(s.focus(), "TXTpwd1")
                self.end_intruder(intruder)

        with self.subTest("the prompt goes back above the cover, ready for the password"):
            self.bring_prompt(s)
            s.set_focus("CMDunlocksys")
            intruder = self.start_intruder(s, "activate")
            wait_until(lambda: beneath_the_cover(s, INTRUDER_CLASS), 1.5,
                       "the window to go beneath the cover")
            wait_above(s, harness.MAIN_CLASS)
            wait_until(lambda: s.drive("foreground")["window"] == "FRMmain", 1.5,
                       "the prompt to get the keyboard back")
            self.assertEqual(s.focus(), "TXTpwd1")
            self.end_intruder(intruder)

        with self.subTest("a box of ours open while our windows go on top again"):
            # The About box over the prompt, then another program's window:
            # the program puts its windows on top again for the next two
            # seconds, which must leave the box above the cover, shown and
            # with the keyboard.
            self.bring_prompt(s)
            s.key("alt+a")
            box = s.msgbox(10)
            intruder = self.start_intruder(s, "ordinary", ORDINARY_RECT)
            wait_until(lambda: beneath_the_cover(s, INTRUDER_CLASS), 1.5,
                       "the window to be beneath the cover")
            time.sleep(2.5)  # past the two seconds of putting our windows on top
            wait_above(s, harness.MSGBOX_CLASS)
            self.assertEqual(s.drive("foreground")["class"], harness.MSGBOX_CLASS)
            self.assertGreater(s.screenshot().count_unlike(BLACK, box["rect"], step=3), 0,
                               "the box is not on the screen")
            s.answer(IDOK)
            wait_until(lambda: s.drive("foreground")["window"] == "FRMmain", 1.5,
                       "the prompt to get the keyboard back")
            self.end_intruder(intruder)

        with self.subTest("the right password still opens, and only it"):
            self.assert_only_the_password_opens(s, "my secret", desktop)


class ModalAndCopiesTest(HoldCase):
    def test_a_click_posted_to_lock_under_the_file_chooser_is_ignored(self):
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        expand(s)
        s.click("CMDbmp")
        chooser = s.dialog(harness.OPEN_TITLE)
        s.click("CMDlock")
        s.settle()  # the chooser's loop has handled the click: a Lock would show its cover
        self.assertIsNone(s.window("lock"), "locked under the chooser")
        self.assertTrue(s.window("main", visible=True))
        self.assertTrue(s.control("CMDlock")["visible"])
        self.assertEqual(s.spi_get(), 0)
        s.drive("answer", IDCANCEL, 10000)
        wait_until(lambda: not any(w["hwnd"] == chooser["hwnd"] for w in s.windows()), 10,
                   "the chooser to close")
        # Once the chooser is closed, Lock locks.
        s.click("CMDlock")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        self.assertEqual(s.spi_get(), 1)

    def second_copy(self, s):
        """Starts another copy; returns its exit code, failing if it showed a
        message box (its notice) or ran longer than a bounded wait."""
        proc = subprocess.Popen(harness.wine_command(s.exe, "other"), env=s.env,
                                cwd=str(s.dir), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        deadline = time.monotonic() + 30
        while proc.poll() is None:
            self.assertIsNone(s.window("msgbox"), "the second copy showed a message box")
            self.assertLess(time.monotonic(), deadline, "the second copy runs on")
            time.sleep(0.2)
        self.assertIsNone(s.window("msgbox"))
        return proc.returncode

    def test_a_second_copy_ends_at_once_and_leaves_the_first_as_it_was(self):
        s = self.session()
        s.launch("my", "secret")
        s.accept_notice()
        desktop = s.pixel(5, 5)

        with self.subTest("unlocked: the first copy's window comes to the front"):
            intruder = self.start_intruder(s, "activate")
            wait_until(lambda: s.drive("foreground")["class"] == INTRUDER_CLASS, 5,
                       "the other window to take the keyboard")
            self.assertEqual(self.second_copy(s), 0)
            self.assertEqual(s.drive("foreground")["window"], "FRMmain")
            self.assertEqual(s.spi_get(), 0)
            self.end_intruder(intruder)

        with self.subTest("locked: nothing shows and the suppression stays on"):
            s.point_at_desktop()
            s.click("CMDlock")
            self.assert_locked_under_a_still_cursor(s)
            self.assertEqual(self.second_copy(s), 0)
            self.assert_holds(s, prompt_shown=False)
            self.assert_only_the_password_opens(s, "my secret", desktop)
        self.assertTrue(s.alive())


class SurrogatePasswordTest(HoldCase):
    PW_D800 = ("70", "77", "D800")  # "pw" + an unpaired surrogate
    PW_FFFD = ("70", "77", "FFFD")  # "pw" + the replacement character

    def answer_box(self, s):
        box = s.msgbox(10)
        s.answer(IDOK)
        return box["text"]

    def test_an_unpaired_surrogate_is_not_the_replacement_character(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        desktop = s.pixel(5, 5)
        s.drive("settext_units", "TXTpwd1", *self.PW_D800)
        s.drive("settext_units", "TXTpwd2", *self.PW_FFFD)
        s.click("CMDtest")
        self.assertTrue(self.answer_box(s).startswith("The confirmation of your password was "
                                                      "not the same"))
        s.drive("settext_units", "TXTpwd2", *self.PW_D800)
        self.assertEqual(s.text("TXTpwd2"), "pw\ud800")
        for button in ("CMDtest", "CMDset"):
            s.click(button)
            self.answer_box(s)
        s.click("CMDlock")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        self.bring_prompt(s)
        s.drive("settext_units", "TXTpwd1", *self.PW_FFFD)
        s.click("CMDunlocksys")
        self.assertEqual(self.answer_box(s), INITIAL_MESSAGE)
        self.assertEqual(s.spi_get(), 1)
        s.drive("settext_units", "TXTpwd1", *self.PW_D800)
        s.click("CMDunlocksys")
        self.assertEqual(self.answer_box(s), attempts_text(1))
        self.assert_unlocked(s, desktop)


class CoverHoldsTestWithTaskbar(WithTaskbar, CoverHoldsTest):
    """CoverHoldsTest with Wine's taskbar on the desktop."""


if __name__ == "__main__":
    harness.main()
