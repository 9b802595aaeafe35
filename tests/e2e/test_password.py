"""Setting the password through the two boxes, typed with real keys: the
stars, every check with its message and icon, Test enabling Set, and Set
storing the password, enabling Lock and emptying the boxes."""


import harness
from harness import IDOK, wait_until
from gestures import type_into

EMPTY_NEW = ('Please enter a password in the "New password" and confirm that password in the '
             '"Confirm Password" text boxes. You are not allowed to have a blank password.')
EMPTY_CONFIRM = ("The Confirm Password text box is empty. it is vital that you retype your "
                 "password so that it can be confirmed in order to continue.")
DIFFERENT = ("The confirmation of your password was not the same, you may have typed the "
             "password incorrectly. Please be sure to remember your password.")
CONFIRMED = ("The password is confirmed as being the same. You can now set your password.")
SET = ("Your new password has been set. please remember your password and save your work "
       "before locking your system.")


def press(s, keys):
    """Presses a button by its access key; the message box it shows closes
    with OK. Returns the box."""
    s.key(keys)
    box = s.msgbox(10)
    s.answer(IDOK)
    return box


class PasswordSettingTest(harness.E2ETestCase):
    """One program, password setting from the first check to a second Set."""

    def test_password_setting_through_the_boxes(self):
        s = self.session()
        s.launch()
        s.accept_notice()

        with self.subTest("typed characters show as *"):
            type_into(s, "TXTpwd1", "Ab c")
            type_into(s, "TXTpwd2", "Ab c")
            for name in ("TXTpwd1", "TXTpwd2"):
                self.assertEqual(s.drive("passchar", name)["char"], "*", name)
            s.save_artifact("password-boxes-typed", crop=s.main()["rect"])

        # Each failing check: its message, and nothing changes (Set and Lock
        # stay disabled, the boxes keep what was typed).
        failing = [("", "", EMPTY_NEW, "question"),
                   ("", "abc", EMPTY_NEW, "question"),
                   ("abc", "", EMPTY_CONFIRM, "question"),
                   ("Secret", "secret", DIFFERENT, "information"),
                   ("abc", "abc ", DIFFERENT, "information")]
        for new, confirm, text, icon in failing:
            with self.subTest("Test", new=new, confirm=confirm):
                type_into(s, "TXTpwd1", new)
                type_into(s, "TXTpwd2", confirm)
                box = press(s, "alt+t")
                self.assertEqual((box["title"], box["text"], box["icon"]),
                                 ("Holdrim2", text, icon), box["icon_scores"])
                self.assertEqual([b["id"] for b in box["buttons"]], [IDOK])
                c = s.controls()
                self.assertFalse(c["CMDset"]["enabled"])
                self.assertFalse(c["CMDlock"]["enabled"])
                self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), (new, confirm))

        with self.subTest("a passing Test enables Set and stores nothing"):
            type_into(s, "TXTpwd1", "Open Sesame")
            type_into(s, "TXTpwd2", "Open Sesame")
            box = press(s, "alt+t")
            self.assertEqual((box["text"], box["icon"]), (CONFIRMED, "information"))
            c = s.controls()
            self.assertTrue(c["CMDset"]["enabled"])
            self.assertFalse(c["CMDlock"]["enabled"])
            self.assertEqual(c["TXTpwd1"]["text"], "Open Sesame")

        # Editing after the passing Test leaves Set enabled; Set checks again,
        # and a failing Set leaves it enabled.
        for new, confirm, text, icon in failing[2:4]:
            with self.subTest("Set", new=new, confirm=confirm):
                type_into(s, "TXTpwd1", new)
                type_into(s, "TXTpwd2", confirm)
                self.assertTrue(s.control("CMDset")["enabled"])
                box = press(s, "alt+s")
                self.assertEqual((box["text"], box["icon"]), (text, icon))
                c = s.controls()
                self.assertTrue(c["CMDset"]["enabled"])
                self.assertFalse(c["CMDlock"]["enabled"])

        with self.subTest("Set stores, empties the boxes and enables Lock"):
            type_into(s, "TXTpwd1", "Open Sesame")
            type_into(s, "TXTpwd2", "Open Sesame")
            box = press(s, "alt+s")
            self.assertEqual((box["title"], box["text"], box["icon"]),
                             ("Holdrim2", SET, "information"))
            c = s.controls()
            self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("", ""))
            self.assertFalse(c["CMDset"]["enabled"])
            self.assertTrue(c["CMDlock"]["enabled"])

        with self.subTest("a second Set replaces it; a later Test stores nothing"):
            for keys in ("alt+t", "alt+s"):
                type_into(s, "TXTpwd1", "Second one")
                type_into(s, "TXTpwd2", "Second one")
                press(s, keys)
            type_into(s, "TXTpwd1", "Third")
            type_into(s, "TXTpwd2", "Third")
            press(s, "alt+t")
            c = s.controls()
            self.assertTrue(c["CMDset"]["enabled"])
            self.assertTrue(c["CMDlock"]["enabled"])
            self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("Third", "Third"))

            # Which password is stored shows at the lock: "Third" is wrong;
            # so is the first one; the second opens. Lock empties both boxes
            # and takes Set Password away until the Unlock.
            s.key("alt+l")
            wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
            wait_until(lambda: s.window("main", visible=False), 10, "FRMmain to hide")
            s.mouse_over(40, 40)
            wait_until(lambda: s.window("main", visible=True), 10, "the prompt")
            c = s.controls()
            self.assertEqual((c["TXTpwd1"]["text"], c["TXTpwd2"]["text"]), ("", ""))
            self.assertFalse(c["CMDset"]["enabled"])
            for attempt in ("Third", "Open Sesame"):
                type_into(s, "TXTpwd1", attempt)
                box = press(s, "alt+u")
                self.assertEqual(box["icon"], "none", attempt)
                self.assertIsNotNone(s.window("lock", visible=True), attempt)
            type_into(s, "TXTpwd1", "Second one")
            box = press(s, "alt+u")
            self.assertEqual(box["text"], "There were 2 unsucesfull password cracking attempts "
                                          "at gaining access to your computer.")
            wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
            s.settle()  # the unlock's handling is over
            self.assertEqual(s.spi_get(), 0)
            self.assertTrue(s.control("CMDset")["enabled"])  # as the passing Test left it


if __name__ == "__main__":
    harness.main()
