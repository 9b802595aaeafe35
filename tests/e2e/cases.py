"""Bases of the end-to-end test cases that several test files share: the
steps and checks of a lock (LockCase), of a lock tried from outside
(HoldCase), the same with Wine's taskbar (WithTaskbar), and the main window as it first shows at a given DPI
(MainWindowChecks)."""

import subprocess

import harness
import layout
from gestures import COLLAPSED, rect_height, type_into
from harness import IDOK, wait_until
from texts import BLACK, INITIAL_MESSAGE, SCREEN

INTRUDER_RECT = (100, 100, 400, 300)


def z_order(s):
    """Classes of the visible top-level windows, topmost first."""
    return [w["class"] for w in s.windows()]


def wait_above(s, upper, lower=harness.LOCK_CLASS, timeout=1.5):
    """Waits until a window of class `upper` lies above one of `lower`. The
    program puts its windows on top again one after another, the cover
    first, so a look from another program can fall between two of those
    steps: the order they end in is what counts."""
    def above():
        order = z_order(s)
        return upper in order and lower in order and order.index(upper) < order.index(lower)
    wait_until(above, timeout, f"{upper} above {lower}")


class WithTaskbar:
    """Mixed in before a test case: its sessions have Wine's taskbar and Start
    button along the bottom of the screen, as every Windows has."""

    def session(self, **options):
        options.setdefault("taskbar", True)
        return super().session(**options)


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
        # The made-up move is queued to the program's thread as the cover
        # appears: once the thread has handled what waited, any answer shows.
        s.settle()
        self.assertIsNone(s.window("main", visible=True), "the prompt came up with no mouse move")
        self.assertEqual(lock["rect"], SCREEN)
        self.assertTrue(lock["topmost"])
        self.assertEqual(s.spi_get(), 1)
        shot = s.screenshot()
        self.assertEqual(shot.count_unlike(BLACK, SCREEN, step=2), 0,
                         "the screen is not all black")
        return lock

    def bring_prompt(self, s, x=40, y=40):
        """A real mouse move over the cover brings FRMmain as the prompt,
        above the cover, with the focus in TXTpwd1."""
        s.mouse_over(x, y)
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        main = s.main()
        self.assertEqual((main["focus"], main["active"]), ("TXTpwd1", "FRMmain"))
        self.assertTrue(main["topmost"])
        wait_above(s, harness.MAIN_CLASS)
        self.assertGreater(s.screenshot().count_unlike(BLACK, main["rect"], step=3), 0,
                           "the prompt is not on the screen")
        return main

    def unlock_attempt(self, s, keys=("alt+u",)):
        """Presses Unlock; returns its message box, closed with OK and then
        checked to have shown above the cover (closed first, so that a failed
        check leaves no box in the way of the next step)."""
        s.key(*keys)
        box = s.msgbox(10)
        try:
            wait_above(s, harness.MSGBOX_CLASS)
            shot = s.screenshot()
        finally:
            s.answer(IDOK)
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
        self.assertEqual(rect_height(main["rect"]), COLLAPSED)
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


class HoldCase(LockCase):
    def start_locked(self, s, password="my secret", **launch):
        # One argument holding a space would arrive quoted.
        s.launch(*password.split(" "), **launch)
        s.accept_notice()
        desktop = s.pixel(5, 5)
        s.point_at_desktop()
        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        return desktop

    def assert_holds(self, s, prompt_shown=None):
        """The program runs on, locked: FRMlock shown over the whole screen and
        topmost, the suppression on."""
        s.settle()  # what the messages set off has been handled
        self.assertTrue(s.alive(), "the program ended")
        lock = wait_until(lambda: s.window("lock", visible=True), 2, "FRMlock to be shown")
        self.assertEqual(lock["rect"], SCREEN)
        self.assertTrue(lock["topmost"])
        if prompt_shown is not None:
            self.assertEqual(s.window("main")["visible"], prompt_shown)
        self.assertEqual(s.spi_get(), 1)

    def assert_only_the_password_opens(self, s, password, desktop):
        if not s.window("main", visible=True):
            self.bring_prompt(s)
        s.set_text("TXTpwd1", password + "x")
        s.click("CMDunlocksys")
        box = s.msgbox(10)
        self.assertEqual(box["text"], INITIAL_MESSAGE)
        s.answer(IDOK)
        self.assertEqual(s.spi_get(), 1)
        s.set_text("TXTpwd1", password)
        s.click("CMDunlocksys")
        box = s.msgbox(10)
        self.assertNotEqual(box["text"], INITIAL_MESSAGE)
        s.answer(IDOK)
        self.assert_unlocked(s, desktop)

    def start_intruder(self, s, how, rect=INTRUDER_RECT):
        """A topmost white window of another program over rect, shown taking
        the keyboard ("activate") or not ("quiet"); or not topmost and not
        taking it ("ordinary")."""
        left, top, right, bottom = rect
        proc = subprocess.Popen(harness.wine_command(harness.DRIVER, "intruder",
                                                     *(left, top, right - left, bottom - top), how),
                                env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                text=True)
        self.addCleanup(self.end_intruder, proc)
        line = proc.stdout.readline()  # the driver answers at once
        self.assertIn('"ok":true', line)
        return proc

    def end_intruder(self, proc):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait(10)


class MainWindowChecks:
    """The main window as it first shows at the DPI `dpi`, looked at without
    touching it (for a TestCase)."""

    dpi = 96

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.s = cls.class_session(dpi=cls.dpi if cls.dpi != 96 else None)
        cls.s.launch()
        cls.s.accept_notice()
        cls.controls = cls.s.controls()
        cls.main = cls.controls["__main__"]
        cls.screen = cls.s.drive("dpi")

    def test_dpi_is_the_one_asked_for(self):
        self.assertEqual(self.screen["dpi"], self.dpi)

    def test_size_and_place(self):
        left, top, width, height = layout.expected_window_rect(
            self.dpi, self.screen["screen_width"], self.screen["screen_height"])
        l, t, r, b = self.main["rect"]
        for what, actual, wanted in (("left", l, left), ("top", t, top),
                                     ("width", r - l, width), ("height", b - t, height)):
            self.assertLessEqual(abs(actual - wanted), 1,
                                 f"{what} {actual} px, wanted {wanted:.2f}")

    def test_every_control_where_the_layout_puts_it(self):
        self.assertEqual(layout.layout_mismatches(self.controls, self.dpi), [])

    def test_caption_and_frame(self):
        WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME = (
            0x00080000, 0x00020000, 0x00010000, 0x00040000)
        WS_EX_APPWINDOW, WS_EX_TOOLWINDOW = 0x00040000, 0x00000080
        self.assertEqual(self.main["title"], layout.CAPTION)
        style = self.main["style"]
        for name, bit in (("system menu", WS_SYSMENU), ("minimise box", WS_MINIMIZEBOX),
                          ("maximise box", WS_MAXIMIZEBOX), ("sizing border", WS_THICKFRAME)):
            self.assertFalse(style & bit, f"FRMmain has a {name}")
        # Off the task bar: owned (by the hidden owner) and not an app window,
        # or a tool window.
        exstyle = self.main["exstyle"]
        self.assertTrue(exstyle & WS_EX_TOOLWINDOW or
                        (self.main["owner"] and not exstyle & WS_EX_APPWINDOW),
                        "FRMmain would show on the task bar")

    def test_the_heading_keeps_its_size_and_the_logo_its_sharpness(self):
        c = self.controls

        def tall(name):
            l, t, r, b = c[name]["rect"]
            return b - t

        # LBLtitle and LBLme are both one line of their text, exactly.
        self.assertGreater(tall("LBLtitle"), 1.3 * tall("LBLme"))
        if self.dpi > 96:
            # The 16-colour 32x32 image blown up would show its 16 colours at
            # most; the logo's own image at this size is smooth.
            l, t, r, b = c["IMGLogo"]["rect"]
            shot = self.s.screenshot()
            colours = {shot.pixel(x, y) for y in range(t, b) for x in range(l, r)}
            self.assertGreater(len(colours), 24)

    def test_initial_states(self):
        c = self.controls
        self.assertEqual(self.main["focus"], "CMDexit")
        self.assertEqual(self.main["active"], "FRMmain")
        states = {name: c[name]["enabled"] for name in ("CMDlock", "CMDset", "CMDapply",
                                                        "Slider1", "CMDexit", "CMDoptions",
                                                        "CMDtest", "CMDabout")}
        self.assertEqual(states, {"CMDlock": False, "CMDset": False, "CMDapply": False,
                                  "Slider1": False, "CMDexit": True, "CMDoptions": True,
                                  "CMDtest": True, "CMDabout": True})
        self.assertFalse(c["CMDunlocksys"]["shown"])
        self.assertTrue(c["CMDlock"]["visible"])
        self.assertEqual({n: c[n]["checked"] for n in ("CHKmessage", "OPTlogoff", "OPTreboot",
                                                         "OPTnone")},
                         {"CHKmessage": True, "OPTlogoff": False, "OPTreboot": False,
                          "OPTnone": True})
        self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("", ""))
        self.assertIsNone(self.s.window("lock"), "FRMlock exists before any lock")
        if self.dpi == 96:
            self.s.save_artifact("main-window", crop=self.main["rect"])
