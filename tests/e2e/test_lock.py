"""Locking and unlocking as a person does it, with real keys and mouse: the
black cover over the whole screen, the prompt that the mouse brings, wrong
and right passwords with their exact messages, the count that goes on from
lock to lock; and the lock holding against close requests and a change of
the screen's resolution."""


import harness
from cases import LockCase, WithTaskbar, wait_above
from gestures import COLLAPSED, centre, rect_height, type_into
from harness import wait_until
from texts import BLACK, BUILT_IN_MESSAGE, INITIAL_MESSAGE, NO_ATTEMPTS, attempts_text

class LockRoadTest(LockCase):
    def test_lock_wrong_right_and_lock_again(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        desktop = s.pixel(5, 5)
        self.assertNotEqual(desktop, BLACK)
        self.set_password_through_the_boxes(s, "Open Sesame")

        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        s.save_artifact("locked-screen")

        self.bring_prompt(s)
        with self.step("the prompt: Enter Password:, Unlock, and Exit, Test and Options off"):
            c = s.controls()
            self.assertEqual(rect_height(c["__main__"]["rect"]), COLLAPSED)
            self.assertEqual(c["LBLpwd1"]["text"], "Enter Password:")
            self.assertEqual({n: c[n]["visible"] for n in ("CMDunlocksys", "CMDlock", "TXTpwd2",
                                                            "LBLpwd2")},
                             {"CMDunlocksys": True, "CMDlock": False, "TXTpwd2": False,
                              "LBLpwd2": False})
            self.assertEqual({n: c[n]["enabled"] for n in ("CMDexit", "CMDtest", "CMDoptions",
                                                            "CMDabout")},
                             {"CMDexit": False, "CMDtest": False, "CMDoptions": False,
                              "CMDabout": True})
            s.save_artifact("locked-prompt")

        with self.step("a wrong password, typed at once into the prompt"):
            # The focus is in TXTpwd1 already: a person just types.
            s.type_text("open sesame")
            box = self.unlock_attempt(s)
            self.assert_wrong(s, box, INITIAL_MESSAGE, "open sesame")
        with self.step("nothing typed is a wrong password too"):
            type_into(s, "TXTpwd1", "")
            self.assert_wrong(s, self.unlock_attempt(s), INITIAL_MESSAGE, "")
            self.assertEqual(s.spi_get(), 1)

        type_into(s, "TXTpwd1", "Open Sesame")
        s.key("Tab")
        wait_until(lambda: s.focus() == "CMDunlocksys", 5, "Tab to reach Unlock")
        box = self.unlock_attempt(s, keys=("Return",))
        # What follows needs the program unlocked.
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        with self.step("the right password by Tab and Enter: 2 attempts, the desktop back"):
            self.assertEqual((box["text"], box["icon"]), (attempts_text(2), "information"),
                             box["icon_scores"])
            self.assert_unlocked(s, desktop)

        # Unchecked without Ok or Apply: the box is read at each attempt.
        s.key("alt+o")
        check = wait_until(lambda: s.window("CHKmessage", visible=True), 5, "the options panel")
        s.mouse_click(*centre(check["rect"]))
        wait_until(lambda: s.control("CHKmessage")["checked"] is False, 5,
                   "CHKmessage to clear")
        s.mouse_click(*centre(s.control("CMDcancel")["rect"]))
        wait_until(lambda: rect_height(s.main()["rect"]) == COLLAPSED, 5, "the panel to fold")

        # Lock again with the mouse; the cursor stays where Lock was.
        s.mouse_click(*centre(s.control("CMDlock")["rect"]))
        self.assert_locked_under_a_still_cursor(s)
        self.bring_prompt(s, 900, 700)
        with self.step("with CHKmessage cleared, a wrong password gets the built-in message"):
            s.type_text("Open")
            self.assert_wrong(s, self.unlock_attempt(s), BUILT_IN_MESSAGE, "Open")
        type_into(s, "TXTpwd1", "Open Sesame")
        box = self.unlock_attempt(s)
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        with self.step("the right password again: the count goes on to 3"):
            self.assertEqual((box["text"], box["icon"]), (attempts_text(3), "information"))
            self.assert_unlocked(s, desktop)


class LockHoldsTest(LockCase):
    def assert_still_locked(self, s, prompt_shown):
        s.settle()  # what the requests set off has been handled
        self.assertTrue(s.alive(), "the program ended")
        lock = s.window("lock", visible=True)
        self.assertIsNotNone(lock, "FRMlock closed")
        self.assertTrue(lock["topmost"])
        main = s.window("main")
        self.assertIsNotNone(main, "FRMmain was destroyed")
        self.assertEqual(main["visible"], prompt_shown)
        self.assertIsNone(s.window("msgbox"))
        self.assertEqual(s.spi_get(), 1)

    def send_close_requests(self, s):
        for command in ("close", "sysclose"):
            for target in ("lock", "main"):
                s.drive(command, target)

    def test_close_requests_and_resolution_changes_leave_the_lock(self):
        # A command-line password with a space in it.
        s = self.session()
        s.launch("my", "secret")
        s.accept_notice()
        desktop = s.pixel(5, 5)
        s.point_at_desktop()

        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        with self.step("close requests on the cover"):
            self.send_close_requests(s)
            self.assert_still_locked(s, prompt_shown=False)

        with self.step("Alt+F4 on the cover calls the prompt, as any key does"):
            s.key("alt+F4")
            self.send_close_requests(s)
            self.assert_still_locked(s, prompt_shown=True)

        with self.step("Alt+F4 and close requests on the prompt"):
            main = self.bring_prompt(s)
            s.mouse_move(*centre(main["rect"]))
            s.key("alt+F4")
            self.send_close_requests(s)
            self.assert_still_locked(s, prompt_shown=True)

        with self.step("clicks forged on what is disabled or hidden while locked"):
            # Another program can post BM_CLICK to any button; Exit, Options,
            # Test and Lock are out of a person's reach while locked.
            for name in ("CMDexit", "CMDoptions", "CMDtest", "CMDlock"):
                s.click(name, force=True)
            self.assert_still_locked(s, prompt_shown=True)
            self.assertEqual(rect_height(s.main()["rect"]), COLLAPSED)

        with self.step("About stays usable and above the cover"):
            self.unlock_attempt(s, keys=("alt+a",))
            self.assertIsNotNone(s.window("lock", visible=True))

        with self.step("the cover follows a change of resolution"):
            for width, height_px in ((800, 600), harness.SCREEN_SIZE):
                s.drive("resolution", width, height_px)
                rect = [0, 0, width, height_px]
                wait_until(lambda: s.window("lock", visible=True)["rect"] == rect, 10,
                           f"FRMlock to fill {width}x{height_px}")
                lock = s.drive("lock")
                pic = lock["PIClock"]["rect"]
                self.assertLessEqual(abs((pic[0] + pic[2]) - width), 1, pic)
                self.assertLessEqual(abs((pic[1] + pic[3]) - height_px), 1, pic)
                self.assertTrue(lock["topmost"])
                wait_above(s, harness.MAIN_CLASS)
                # Only the prompt may show on the black.
                l, t, r, b = s.main()["rect"]
                shot = s.screenshot()
                uncovered = [(x, y) for y in range(0, height_px, 2) for x in range(0, width, 2)
                             if not (l <= x < r and t <= y < b) and shot.pixel(x, y) != BLACK]
                self.assertEqual(uncovered[:5], [], f"the desktop shows at {width}x{height_px}")
            self.assertEqual(s.spi_get(), 1)

        with self.step("the right password first: the NO text with the stop icon"):
            # The cover's change of size starts two seconds of putting the
            # program's windows on top again, one after another; a click in
            # that time can fall on the cover between two steps and only call
            # the prompt forward. The box is focused from outside instead.
            s.set_focus("TXTpwd1")
            wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in TXTpwd1")
            s.type_text("my secret")
            wait_until(lambda: s.text("TXTpwd1") == "my secret", 5, "TXTpwd1 to hold the password")
            box = self.unlock_attempt(s)
            self.assertEqual((box["text"], box["icon"]), (NO_ATTEMPTS, "stop"),
                             box["icon_scores"])
            self.assert_unlocked(s, desktop)

        with self.step("nothing typed is a wrong password"):
            s.key("alt+l")
            self.assert_locked_under_a_still_cursor(s)
            self.bring_prompt(s)
            self.assertEqual(s.text("TXTpwd1"), "")
            self.assert_wrong(s, self.unlock_attempt(s), INITIAL_MESSAGE, "")
            type_into(s, "TXTpwd1", "my secret")
            box = self.unlock_attempt(s)
            self.assertEqual((box["text"], box["icon"]), (attempts_text(1), "information"))
            self.assert_unlocked(s, desktop)


class LockRoadTestWithTaskbar(WithTaskbar, LockRoadTest):
    """LockRoadTest with Wine's taskbar on the desktop."""


class LockHoldsTestWithTaskbar(WithTaskbar, LockHoldsTest):
    """LockHoldsTest with Wine's taskbar on the desktop."""


if __name__ == "__main__":
    harness.main()
