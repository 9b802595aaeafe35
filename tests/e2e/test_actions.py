"""The immediate actions: log-off and reboot after a confirmation, the key
suppression switched by hand, About, and Exit."""


import harness
from harness import IDNO, IDOK, wait_until
from gestures import EXPANDED, expand, height


def wait_spi(s, value, what):
    return wait_until(lambda: s.spi_get() == value, 10, f"screen-saver-running {value} {what}")


class ActionsTest(harness.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.s = cls.class_session()
        # Started before the program: its window would hear a log-off or
        # reboot request.
        cls.log = cls.s.listen()
        cls.s.launch()
        cls.s.accept_notice()
        expand(cls.s)

    def test_no_to_log_off_or_reboot_changes_nothing(self):
        s = self.s
        for button, text, title in (
                ("CMDlogoff", "Are you sure that you want to Logoff Windows?",
                 "Logoff Windows Confirmation."),
                ("CMDreboot", "Are you sure that you want to Reboot your System?",
                 "Reboot your System Confirmation.")):
            with self.subTest(button=button):
                before = s.spi_get()
                s.click(button)
                box = s.msgbox(10)
                self.assertEqual((box["title"], box["text"]), (title, text))
                self.assertEqual([(b["id"], b["text"], b["default"]) for b in box["buttons"]],
                                 [(harness.IDYES, "&Yes", False), (IDNO, "&No", True)])
                self.assertEqual(box["icon"], "stop", box["icon_scores"])
                s.answer(IDNO)
                s.settle()  # No's handler has run: anything it did shows
                self.assertTrue(s.alive())
                self.assertLessEqual(abs(height(s) - EXPANDED), 1, "the window folded")
                self.assertIsNotNone(s.window("main", visible=True))
                self.assertIsNone(s.window("msgbox"))
                self.assertIsNone(s.window("lock"))
                self.assertEqual(s.spi_get(), before)
                self.assertEqual(self.log.read_text().split(), ["ready"],
                                 "a session-end request went out")

    def test_disable_and_enable_switch_the_key_suppression(self):
        s = self.s
        for button, value in (("CMDd", 1), ("CMDd", 1), ("CMDe", 0), ("CMDe", 0), ("CMDd", 1),
                              ("CMDe", 0)):
            s.click(button)
            wait_spi(s, value, f"after {button}")
            self.assertIsNone(s.window("msgbox"))
            self.assertIsNone(s.window("lock"))
            self.assertTrue(s.control("CMDexit")["enabled"])

    def test_about(self):
        s = self.s
        s.click("CMDabout")
        box = s.msgbox(10)
        self.assertEqual(box["title"], "Holdrim2")
        self.assertEqual(box["text"], f"Holdrim {harness.shown_version()} (beta).\r\nBy Pellowan.")
        self.assertEqual([(b["id"], b["text"]) for b in box["buttons"]], [(IDOK, "OK")])
        self.assertEqual(box["icon"], "none", box["icon_scores"])
        s.save_artifact("about", crop=box["rect"])
        s.answer(IDOK)
        self.assertTrue(s.alive())


class ExitTest(harness.E2ETestCase):
    def test_exit_ends_the_program_and_lifts_its_own_suppression(self):
        s = self.session()

        def disable():
            s.click("CMDd")
            wait_spi(s, 1, "after Disable")

        def apply():
            # Apply makes the hidden lock screen, which switches the
            # suppression on.
            s.set_text("TXTmessage", "Wrong.")
            s.click("CMDapply")
            wait_until(lambda: s.window("lock"), 10, "Apply to make FRMlock")
            wait_spi(s, 1, "after Apply")

        def disable_then_enable():
            disable()
            s.click("CMDe")
            wait_spi(s, 0, "after Enable")

        # (case, suppression before the start, what the program does, after Exit)
        for case, preset, steps, after in (
                ("after Disable", 0, disable, 0),
                ("after Apply", 0, apply, 0),
                ("after Disable and Enable", 0, disable_then_enable, 0),
                # Not the program's doing: Exit leaves it as it found it.
                ("suppression set by someone else", 1, lambda: None, 1)):
            with self.subTest(case):
                s.spi_set(preset)
                s.launch()
                s.accept_notice()
                expand(s)
                steps()
                s.click("CMDexit")
                s.wait_exit(10)
                self.assertEqual(s.spi_get(), after)
                self.assertFalse([w for w in s.windows(all=True)
                                  if w["class"] in (harness.MAIN_CLASS, harness.LOCK_CLASS)],
                                 "a window of the program outlived it")


if __name__ == "__main__":
    harness.main()
