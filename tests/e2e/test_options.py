"""The options panel: folding out and in, what can be reached while it is
folded, and Cancel's black swatch with the remembered colour coming back."""


import harness
import layout
from harness import wait_until
from gestures import COLLAPSED, EXPANDED, height

PLUM, BLACK = (150, 30, 110), (0, 0, 0)


def wait_height(s, wanted, what):
    wait_until(lambda: abs(height(s) - wanted) <= 1, 5, what)


def swatch_colour(s):
    l, t, r, b = s.control("PICcolor")["rect"]
    return s.pixel((l + r) // 2, (t + b) // 2)


def only_main_shows(s):
    return [w["class"] for w in s.windows() if w["pid"] and w["class"] != "Hr2Drive.Listener"] \
        == [harness.MAIN_CLASS]


class PanelTest(harness.E2ETestCase):
    def test_options_toggles_the_height_and_cancel_folds(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        wait_height(s, COLLAPSED, "the collapsed height at start")
        for step, button, wanted in (("Options", "CMDoptions", EXPANDED),
                                     ("Options again", "CMDoptions", COLLAPSED),
                                     ("Options", "CMDoptions", EXPANDED),
                                     ("Cancel", "CMDcancel", COLLAPSED)):
            s.click(button)
            wait_height(s, wanted, f"{step} to give {wanted} px")
            self.assertEqual(s.main()["rect"][2] - s.main()["rect"][0],
                             round(harness.twips_to_px(layout.WIDTH, 96)))
        self.assertFalse(s.control("CMDapply")["enabled"])
        self.assertIsNone(s.window("lock"), "Cancel made FRMlock")

    def test_the_lower_band_answers_only_while_expanded(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        # Where Disable lies when the panel is out: below the folded window.
        disable_at = s.centre("CMDd")
        self.assertGreater(disable_at[1], s.main()["rect"][3])
        s.point_at_desktop()
        # Colour, Bitmap, Logoff Windows Now, Reboot System Now.
        for keys in ("alt+c", "alt+b", "alt+w", "alt+r"):
            s.key(keys)
        s.mouse_click(*disable_at)
        # Access keys answer wherever the focus is in the window: the marker
        # key typed into TXTpwd1 comes after them.
        s.set_focus("TXTpwd1")
        s.keys_handled()
        with self.step("folded, the lower band's keys and Disable's place do nothing"):
            self.assertTrue(only_main_shows(s), s.windows())
            self.assertLessEqual(abs(height(s) - COLLAPSED), 1)
            self.assertEqual(s.spi_get(), 0)

        s.click("CMDoptions")
        wait_height(s, EXPANDED, "the panel to open")
        self.assertEqual(s.centre("CMDd"), disable_at)
        s.mouse_click(*disable_at)
        wait_until(lambda: s.spi_get() == 1, 10, "Disable, clicked, to switch suppression on")
        s.click("CMDe")
        wait_until(lambda: s.spi_get() == 0, 10, "Enable")
        s.point_at_desktop()
        for keys, title in (("alt+c", "Color"), ("alt+b", harness.OPEN_TITLE)):
            s.key(keys)
            s.dialog(title, 10)
            s.answer(2)  # Cancel
        s.key("alt+w")
        box = s.msgbox(10)
        self.assertEqual(box["title"], "Logoff Windows Confirmation.")
        s.answer(harness.IDNO)

    def test_cancel_blackens_the_swatch_and_ok_brings_the_colour_back(self):
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        s.click("CMDoptions")
        wait_height(s, EXPANDED, "the panel to open")
        s.click("CMDcolor")
        s.choose_colour(PLUM)
        with self.step("the chosen colour in PICcolor, and Apply on"):
            self.assertEqual(swatch_colour(s), PLUM)
            self.assertTrue(s.control("CMDapply")["enabled"])

        s.click("CMDcancel")
        wait_height(s, COLLAPSED, "Cancel to fold the panel")
        with self.step("Cancel turns Apply off and makes no lock screen"):
            self.assertFalse(s.control("CMDapply")["enabled"])
            self.assertIsNone(s.window("lock"))
        s.click("CMDoptions")
        wait_height(s, EXPANDED, "the panel to open again")
        with self.step("PICcolor black after Cancel"):
            self.assertEqual(swatch_colour(s), BLACK, "PICcolor after Cancel")

        s.click("CMDok")
        wait_height(s, COLLAPSED, "Ok to fold the panel")
        with self.step("Ok turns Apply off and makes the lock screen, hidden"):
            self.assertFalse(s.control("CMDapply")["enabled"])
            self.assertFalse(s.window("lock")["visible"])
        s.click("CMDoptions")
        wait_height(s, EXPANDED, "the panel to open once more")
        with self.step("the remembered colour in PICcolor after Ok"):
            self.assertEqual(swatch_colour(s), PLUM, "PICcolor after Ok")
        s.click("CMDoptions")
        wait_height(s, COLLAPSED, "the panel to fold")

        s.click("CMDlock")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        with self.step("the lock screen in the remembered colour"):
            shot = s.screenshot()
            for x, y in ((5, 5), (1018, 5), (5, 762), (1018, 762), (200, 600)):
                self.assertEqual(shot.pixel(x, y), PLUM, f"lock screen at {x},{y}")


if __name__ == "__main__":
    harness.main()
