"""The password prompt as its owner meets it on the cover: the password typed
blind onto the cover opens at the first try; Space and Enter only call the
prompt; a prompt left alone goes back beneath the cover with its box emptied;
the Caps Lock warning beside a password box comes and goes with Caps Lock and
with the focus; the keyboard layout shows on the prompt, beside that warning,
and Win+Space there types nothing."""

import time

import harness
from cases import LockCase
from harness import IDOK, wait_until
from texts import NO_ATTEMPTS

CAPS_LOCK_WARNING = "Caps Lock is on: the password may come out wrong."
WARNING_CLASS = "Holdrim2.CapsLock"
LAYOUT_CLASS = "Holdrim2.Layout"
# The layout Wine reports for the X keyboard, in the prefix's locale (en-US).
US_LAYOUT, US_NAME = 0x04090409, "English (United States)"
WM_INPUTLANGCHANGE = 0x51
# The prompt goes back after 60 ticks of TMRend with no key and no mouse move.
IDLE_SECONDS = 60


def warning(s):
    """The Caps Lock warning on the screen, or None."""
    return next((w for w in s.windows() if w["class"] == WARNING_CLASS), None)


class PromptTest(LockCase):
    def locked(self, password="secret1"):
        s = self.session()
        s.launch(password)
        s.accept_notice()
        desktop = s.pixel(5, 5)
        s.point_at_desktop()  # the pointer stays still from here on
        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        return s, desktop

    def test_the_password_typed_blind_onto_the_cover_opens_at_the_first_try(self):
        s, desktop = self.locked()
        s.type_text("secret1")
        s.key("Return")
        box = s.msgbox(10)
        s.answer(IDOK)
        self.assertEqual((box["text"], box["icon"]), (NO_ATTEMPTS, "stop"), box["icon_scores"])
        self.assert_unlocked(s, desktop)

    def test_space_and_enter_only_call_the_prompt(self):
        s, _ = self.locked()
        s.key("Return")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        s.keys_handled()  # an Unlock's box would take the marker key
        self.assertIsNone(s.window("msgbox"), "Enter on the cover pressed Unlock")
        self.assertEqual((s.focus(), s.text("TXTpwd1")), ("TXTpwd1", ""))
        # With the prompt up, the cover takes the keyboard back (a click on it).
        s.drive("setfocus", "lock")
        wait_until(lambda: s.focus() in (None, "FRMlock"), 5, "the cover to have the focus")
        s.key("space")
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus back in TXTpwd1")
        s.keys_handled()  # the space's own character too
        self.assertEqual(s.text("TXTpwd1"), "")

    def test_a_prompt_left_alone_goes_back_beneath_the_cover_emptied(self):
        s, _ = self.locked()
        s.type_text("half")
        wait_until(lambda: s.text("TXTpwd1") == "half", 5, "the typing in the box")
        shown = time.monotonic()
        # Bounded: TMRend's ticks may come late on a loaded machine, never early.
        wait_until(lambda: s.window("main", visible=False), IDLE_SECONDS + 40,
                   "the prompt to go back")
        self.assertGreaterEqual(time.monotonic() - shown, IDLE_SECONDS - 2)
        self.assertEqual(s.text("TXTpwd1"), "")
        self.assertIsNotNone(s.window("lock", visible=True))
        self.assertEqual(s.spi_get(), 1)
        # The cover has the keyboard again: the next key calls the prompt.
        s.key("x")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up again")
        wait_until(lambda: s.text("TXTpwd1") == "x", 5, "the x in the emptied box")

    def test_the_caps_lock_warning_comes_and_goes(self):
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        s.point_at_desktop()
        s.set_focus("TXTpwd1")
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in TXTpwd1")
        self.assertIsNone(warning(s))
        s.key("Caps_Lock")
        shown = wait_until(lambda: warning(s), 5, "the Caps Lock warning")
        self.assertEqual(shown["title"], CAPS_LOCK_WARNING)
        box = s.control("TXTpwd1")["rect"]
        self.assertEqual(shown["rect"][0], box[0])
        self.assertGreater(shown["rect"][1], box[3] - 1)
        # One warning: no balloon of the system's beside it.
        self.assertEqual([w for w in s.windows() if w["class"] == "tooltips_class32"], [])
        s.key("Caps_Lock")
        wait_until(lambda: warning(s) is None, 5, "the warning to go with Caps Lock off")

        s.key("Caps_Lock")
        wait_until(lambda: warning(s), 5, "the Caps Lock warning again")
        s.key("Tab")  # to TXTpwd2, also a password box: the warning follows
        wait_until(lambda: s.focus() == "TXTpwd2", 5, "Tab to TXTpwd2")
        below = s.control("TXTpwd2")["rect"][3]
        wait_until(lambda: (warning(s) or {"rect": [0, 0]})["rect"][1] >= below, 5,
                   "the warning under TXTpwd2")
        s.key("Tab")  # to Test: no password box has the focus
        wait_until(lambda: warning(s) is None, 5, "the warning to go with the focus")

    def test_the_keyboard_layout_shows_on_the_prompt_beside_the_caps_lock_warning(self):
        def indicator():
            return next(c for c in s.controls().values() if c.get("class") == LAYOUT_CLASS)

        s, desktop = self.locked("pw")
        s.key("x")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        shown = wait_until(lambda: (lambda i: i if i["visible"] else None)(indicator()), 5,
                           "the layout on the prompt")
        # The full name is its text, for a screen reader; the two letters it
        # shows are painted from the layout it holds.
        self.assertEqual((shown["text"], shown["userdata"]), (US_NAME, US_LAYOUT))
        box = s.control("TXTpwd1")["rect"]
        self.assertEqual(shown["rect"][0], box[0])
        self.assertGreater(shown["rect"][1], box[3] - 1)
        shot = s.screenshot()
        left, top, right, bottom = shown["rect"]
        self.assertGreater(shot.count_unlike(shot.pixel(left + 2, top + 2),
                                             (left + 2, top + 2, right - 2, bottom - 2)), 0,
                           "no letters in the layout's box")
        # Another program's word that the layout changed shows nothing: only
        # the system's layout does.
        s.drive("send", "main", WM_INPUTLANGCHANGE, 0, 0x04070407)
        self.assertEqual((indicator()["text"], indicator()["userdata"]), (US_NAME, US_LAYOUT))

        # The Caps Lock warning starts right of it, on the same line.
        s.key("Caps_Lock")
        caps = wait_until(lambda: warning(s), 5, "the Caps Lock warning")
        self.assertGreaterEqual(caps["rect"][0], shown["rect"][2])
        self.assertEqual(caps["rect"][1], shown["rect"][1])
        s.key("Caps_Lock")
        wait_until(lambda: warning(s) is None, 5, "the warning to go with Caps Lock off")

        # Win+Space is the layout's switch, never a space in the password
        # (with one layout under Wine it switches to the same one).
        wait_until(lambda: s.text("TXTpwd1") == "x", 5, "the x in the box")
        s.key("super+space")
        s.type_text("pw")
        wait_until(lambda: s.text("TXTpwd1") == "xpw", 5, "the typing after Win+Space")
        s.drive("settext", "TXTpwd1", "")
        s.type_text("pw")
        wait_until(lambda: s.text("TXTpwd1") == "pw", 5, "the password in the box")
        s.key("Return")
        s.msgbox(10)
        s.answer(IDOK)
        self.assert_unlocked(s, desktop)
        self.assertFalse(indicator()["visible"], "the layout shows outside the prompt")

    def test_the_layout_shown_is_the_one_wine_reports_for_the_locale(self):
        # Wine gives the program the layout of its locale's language.
        for lang, layout, name in (("de_DE.UTF-8", 0x04070407, "German (Germany)"),
                                   ("fr_FR.UTF-8", 0x040C040C, "French (France)")):
            with self.subTest(lang):
                s = self.session()
                s.launch("pw", env={"LANG": lang, "LC_ALL": lang})
                s.accept_notice()
                s.point_at_desktop()
                s.key("alt+l")
                wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
                s.key("x")
                wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
                shown = next(c for c in s.controls().values() if c["class"] == LAYOUT_CLASS)
                self.assertEqual((shown["text"], shown["userdata"], shown["visible"]),
                                 (name, layout, True))
                s.stop()


if __name__ == "__main__":
    harness.main()
