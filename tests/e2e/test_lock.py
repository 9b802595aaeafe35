"""Locking and unlocking as a person does it, with real keys and mouse: the
black cover over the whole screen, the prompt that the mouse brings, wrong
and right passwords with their exact messages, the count that goes on from
lock to lock; and the lock holding against close requests and a change of
the screen's resolution."""

import time

import harness
import layout
from harness import IDOK, wait_until
from gestures import centre, type_into

BLACK = (0, 0, 0)
SCREEN = (0, 0) + harness.SCREEN_SIZE
COLLAPSED_PX = round(harness.twips_to_px(layout.COLLAPSED_HEIGHT, 96))

INITIAL_MESSAGE = ("Password Incorrect, This Action has been recorder and it will be reported "
                   "to this computers Owner.")
BUILT_IN_MESSAGE = ("The password given is wrong, type the password and try again. This logon "
                    "attempt has been logged and will be reported to the owner.")
NO_ATTEMPTS = 'There were "NO" attempts at accessing your system'


def attempts_text(count):
    return (f"There were {count} unsucesfull password cracking attempts at gaining access "
            "to your computer.")


def height(rect):
    return rect[3] - rect[1]


def z_order(s):
    """Classes of the visible top-level windows, topmost first."""
    return [w["class"] for w in s.windows()]


class LockCase(harness.E2ETestCase):
    def set_password_through_the_boxes(self, s, password):
        for keys in ("alt+t", "alt+s"):
            type_into(s, "TXTpwd1", password)
            type_into(s, "TXTpwd2", password)
            s.key(keys)
            s.msgbox(10)
            s.answer(IDOK)
        self.assertTrue(s.control("CMDlock")["enabled"])

    def assert_locked_under_a_still_cursor(self, s):
        """FRMlock shows over the whole screen, black, topmost, with the key
        suppression on; the mouse move made up under the still cursor when it
        appears does not bring the prompt."""
        lock = wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        wait_until(lambda: s.window("main", visible=False), 10, "FRMmain to hide")
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            self.assertIsNone(s.window("main", visible=True),
                              "the prompt came up with no mouse move")
            time.sleep(0.1)
        self.assertEqual(lock["rect"], list(SCREEN))
        self.assertTrue(lock["topmost"])
        self.assertEqual(s.spi_get(), 1)
        shot = s.screenshot()
        self.assertEqual(shot.count_unlike(BLACK, SCREEN, step=2), 0,
                         "the screen is not all black")
        return lock

    def bring_prompt(self, s, x=40, y=40):
        """A real mouse move over the cover brings FRMmain as the prompt,
        above the cover, with the focus in TXTpwd1."""
        s.mouse_move(x, y)
        s.mouse_move(x + 7, y + 5)
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        main = s.main()
        self.assertEqual((main["focus"], main["active"]), ("TXTpwd1", "FRMmain"))
        self.assertTrue(main["topmost"])
        order = z_order(s)
        self.assertLess(order.index(harness.MAIN_CLASS), order.index(harness.LOCK_CLASS), order)
        self.assertGreater(s.screenshot().count_unlike(BLACK, main["rect"], step=3), 0,
                           "the prompt is not on the screen")
        return main

    def unlock_attempt(self, s, keys=("alt+u",)):
        """Presses Unlock; returns its message box, closed with OK and then
        checked to have shown above the cover (closed first, so that a failed
        check leaves no box in the way of the next step)."""
        s.key(*keys)
        box = s.msgbox(10)
        order = z_order(s)
        shot = s.screenshot()
        s.answer(IDOK)
        self.assertLess(order.index(harness.MSGBOX_CLASS), order.index(harness.LOCK_CLASS), order)
        left, top, right, bottom = box["rect"]
        area = ((right - left) // 3) * ((bottom - top) // 3)
        self.assertGreater(shot.count_unlike(BLACK, box["rect"], step=3), area // 2,
                           "the message box is hidden behind the cover")
        self.assertEqual(box["title"], "Holdrim2")
        self.assertEqual([(b["id"], b["text"]) for b in box["buttons"]], [(IDOK, "OK")])
        return box

    def assert_wrong(self, s, box, text, typed):
        self.assertEqual((box["text"], box["icon"]), (text, "none"), box["icon_scores"])
        self.assertIsNotNone(s.window("lock", visible=True))
        self.assertEqual(s.text("TXTpwd1"), typed)

    def assert_unlocked(self, s, desktop):
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        self.assertEqual([w for w in s.windows(all=True) if w["class"] == harness.COVER_CLASS],
                         [])
        self.assertEqual(s.spi_get(), 0)
        c = s.controls()
        main = c["__main__"]
        self.assertTrue(main["visible"])
        # An ordinary window again, still owned by the program's hidden owner
        # (which keeps it off the task bar).
        self.assertFalse(main["topmost"])
        self.assertTrue(main["owner"])
        self.assertEqual(height(main["rect"]), COLLAPSED_PX)
        self.assertEqual(c["LBLpwd1"]["text"], "New Password:")
        self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("", ""))
        self.assertEqual({n: c[n]["visible"] for n in ("CMDlock", "CMDunlocksys", "TXTpwd2",
                                                        "LBLpwd2")},
                         {"CMDlock": True, "CMDunlocksys": False, "TXTpwd2": True,
                          "LBLpwd2": True})
        self.assertEqual({n: c[n]["enabled"] for n in ("CMDlock", "CMDexit", "CMDtest",
                                                        "CMDoptions")},
                         dict.fromkeys(("CMDlock", "CMDexit", "CMDtest", "CMDoptions"), True))
        self.assertEqual(s.pixel(5, 5), desktop, "the desktop has not come back")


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
            self.assertEqual(height(c["__main__"]["rect"]), COLLAPSED_PX)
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
        wait_until(lambda: height(s.main()["rect"]) == COLLAPSED_PX, 5, "the panel to fold")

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
        time.sleep(1.0)  # what the requests set off has had its time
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
            self.assertEqual(height(s.main()["rect"]), COLLAPSED_PX)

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
                order = z_order(s)
                self.assertLess(order.index(harness.MAIN_CLASS),
                                order.index(harness.LOCK_CLASS), order)
                # Only the prompt may show on the black.
                l, t, r, b = s.main()["rect"]
                shot = s.screenshot()
                uncovered = [(x, y) for y in range(0, height_px, 2) for x in range(0, width, 2)
                             if not (l <= x < r and t <= y < b) and shot.pixel(x, y) != BLACK]
                self.assertEqual(uncovered[:5], [], f"the desktop shows at {width}x{height_px}")
            self.assertEqual(s.spi_get(), 1)

        with self.step("the right password first: the NO text with the stop icon"):
            type_into(s, "TXTpwd1", "my secret")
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


if __name__ == "__main__":
    harness.main()
