"""Start-up: the notice, declining it, and the main window as it first shows
(96 DPI), its keyboard behaviour and a command-line password."""

import time

import harness
import layout
from cases import MainWindowChecks
from harness import IDNO, IDYES, wait_until

NOTICE_TITLE = "Holdrim Disclaimer and Legal Notice."
NOTICE_PARAGRAPHS = [
    " ",
    "This message is a legal agreement between the user (you) and the author of this "
    "software. If you click yes then you fully agree to the follwing legal disclaimers. ",
    "1. I as and end user know that this program amy corrupt my data or damage my computer "
    "hardware, if either of these things may happen i  (the end user are fully responsible "
    "for the repairs, replacement or lost time that this program may have caused. ",
    "2. I as and end user may not take legal action against this software author for any "
    "reason due to any actions that may have been caused by this program. ",
    "",
]
NOTICE_TEXT = (NOTICE_PARAGRAPHS[0] + "\n\n" + NOTICE_PARAGRAPHS[1] + "\r\n" +
               NOTICE_PARAGRAPHS[2] + "\r\n" + NOTICE_PARAGRAPHS[3] + "\r\n" +
               NOTICE_PARAGRAPHS[4])


class NoticeTest(harness.E2ETestCase):
    def test_notice_text_title_buttons_and_icon(self):
        s = self.session()
        s.launch()
        box = s.msgbox(20)
        self.assertEqual(box["title"], NOTICE_TITLE)
        self.assertEqual(box["text"], NOTICE_TEXT)
        self.assertEqual([(b["id"], b["text"], b["default"]) for b in box["buttons"]],
                         [(IDYES, "&Yes", False), (IDNO, "&No", True)])
        self.assertEqual(box["icon"], "stop", box["icon_scores"])
        self.assertIsNone(s.window("main", visible=True), "FRMmain shows behind the notice")

    def test_declining_ends_the_program_without_window_or_key_suppression(self):
        s = self.session()
        # Preset both states: had the program switched the suppression either
        # way, one of them would change. No is also the default: Enter
        # declines.
        for preset, how in ((1, "No"), (0, "Enter")):
            with self.subTest(screen_saver_running=preset, answer=how):
                s.spi_set(preset)
                s.launch()
                s.msgbox(20)
                self.assertIsNone(s.window("main", visible=True))
                if how == "Enter":
                    s.point_at_desktop()
                    s.key("Return")
                else:
                    s.answer(IDNO)
                while s.alive():
                    self.assertIsNone(s.window("main", visible=True),
                                      "FRMmain showed after No")
                    time.sleep(0.05)
                s.wait_exit(10)
                self.assertEqual(s.spi_get(), preset)


class MainWindowTest(MainWindowChecks, harness.E2ETestCase):
    dpi = 96


class KeyboardTest(harness.E2ETestCase):
    """Real keys, through the X server, on the collapsed window."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.s = cls.class_session()
        cls.s.launch()
        cls.s.accept_notice()

    def setUp(self):
        self.s.point_at_desktop()

    def height(self):
        l, t, r, b = self.s.main()["rect"]
        return b - t

    def test_tab_never_reaches_the_lower_band_while_collapsed(self):
        reachable = [n for n in layout.TAB_ORDER
                     if n in ("CMDexit", "CMDoptions", "CMDabout", "TXTpwd1", "TXTpwd2",
                              "CMDtest")]
        self.s.set_focus("CMDexit")
        wait_until(lambda: self.s.focus() == "CMDexit", 5, "the focus on CMDexit")
        visited = []
        focus = "CMDexit"
        for _ in range(2 * len(reachable)):
            self.s.key("Tab")
            previous = focus
            focus = wait_until(lambda: (f := self.s.focus()) != previous and f, 5,
                               f"Tab to move the focus on from {previous}")
            visited.append(focus)
        self.assertEqual(visited, (reachable[1:] + reachable[:1]) * 2)

    def test_alt_f4_and_close_requests_do_nothing(self):
        self.s.key("alt+F4")
        self.s.drive("sysclose", "main")
        self.s.drive("close", "main")
        # Alt+F4 came first; the marker key goes after it.
        self.s.set_focus("TXTpwd1")
        self.s.keys_handled()
        self.assertTrue(self.s.alive())
        self.assertIsNotNone(self.s.window("main", visible=True))
        self.assertIsNone(self.s.window("msgbox"))

    def test_alt_o_reaches_only_options(self):
        collapsed = self.height()
        self.s.key("alt+o")
        expanded = round(harness.twips_to_px(layout.EXPANDED_HEIGHT, 96))
        wait_until(lambda: abs(self.height() - expanded) <= 1, 5,
                   "Alt+O to expand the window")
        # Ok shares the access key; had it run, it would have made FRMlock and
        # switched the key suppression on.
        self.assertIsNone(self.s.window("lock"))
        self.assertEqual(self.s.spi_get(), 0)
        self.s.save_artifact("main-window-expanded", crop=self.s.main()["rect"])
        self.s.click("CMDoptions")
        wait_until(lambda: abs(self.height() - collapsed) <= 1, 5, "the window to collapse")


class CommandLineTest(harness.E2ETestCase):
    def test_password_with_spaces_makes_the_program_ready_to_lock(self):
        s = self.session()
        s.launch("my", "secret")
        s.accept_notice()
        c = s.controls()
        self.assertTrue(c["CMDlock"]["enabled"])
        self.assertFalse(c["CMDset"]["enabled"])
        self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("", ""))
        self.assertIsNone(s.window("msgbox"))

        # The whole text, spaces and all, is the password.
        s.click("CMDlock")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        s.mouse_over(40, 700)  # over the lock screen: the prompt comes up
        wait_until(lambda: s.window("main", visible=True), 10, "the password prompt")
        s.set_text("TXTpwd1", "my secret")
        s.click("CMDunlocksys")
        box = s.msgbox(10)
        self.assertEqual(box["text"], 'There were "NO" attempts at accessing your system')
        s.answer(box["buttons"][0]["id"])
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")


if __name__ == "__main__":
    harness.main()
