"""The program from the keyboard and for a screen reader: a key on the cover
calls the prompt with the focus in its box, and its character goes in, once
however long it is held; Enter in the box unlocks or answers a wrong
password, after which the box has the focus and its text selected; after Set
Password the focus is on Lock; a prompt dragged off the screen comes back
within reach; each label lies just before its box and each frame just before
what it groups in the window order while the tab order stays as it was; the
controls without a label are named for screen readers; under a high-contrast
scheme the password boxes and "By Pellowan." keep colours that can be read."""

import time

import harness
import layout
from cases import LockCase
from harness import IDOK, wait_until
from gestures import centre, type_into
from texts import BUILT_IN_MESSAGE, INITIAL_MESSAGE, attempts_text


def selection(s, name):
    answer = s.drive("getsel", name)
    return answer["start"], answer["end"]


def title_bar(s):
    """FRMmain's caption strip, frame included, on the screen."""
    main = s.main()
    left, top, right, _ = main["rect"]
    return left, top, right, main["client"][1]


def inside(rect, area):
    return (rect[0] >= area[0] and rect[1] >= area[1] and rect[2] <= area[2]
            and rect[3] <= area[3])


class KeyboardTest(LockCase):
    def press_for_a_message(self, s, *keys):
        s.key(*keys)
        box = s.msgbox(10)
        s.answer(IDOK)
        return box

    def test_lock_and_unlock_without_a_mouse(self):
        s = self.session()
        s.launch("my", "secret")
        s.accept_notice()
        desktop = s.pixel(5, 5)
        s.point_at_desktop()  # the pointer stays still from here on
        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)

        with self.subTest("a letter on the cover calls the prompt and is typed into its box"):
            s.key("shift+m")
            wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
            main = s.main()
            self.assertEqual((main["focus"], main["active"]), ("TXTpwd1", "FRMmain"))
            self.assertTrue(main["topmost"])
            wait_until(lambda: s.text("TXTpwd1") == "M", 5, "the M in the box")

        with self.subTest("Enter with a wrong password: its message, then the text selected"):
            s.type_text("y Secret")
            box = self.press_for_a_message(s, "Return")
            self.assertEqual(box["text"], INITIAL_MESSAGE)
            wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus back in TXTpwd1")
            self.assertEqual(s.text("TXTpwd1"), "My Secret")
            self.assertEqual(selection(s, "TXTpwd1"), (0, len("My Secret")))

        with self.subTest("typing replaces the selected text; Enter with the right one unlocks"):
            s.type_text("my secret")
            self.assertEqual(s.text("TXTpwd1"), "my secret")
            box = self.press_for_a_message(s, "Return")
            self.assertEqual(box["text"], attempts_text(1))
            self.assert_unlocked(s, desktop)

        with self.subTest("Enter in the box does nothing while unlocked"):
            s.set_focus("TXTpwd1")
            s.type_text("abc")
            s.key("Return")
            s.keys_handled()  # an Unlock's box would take the marker key
            self.assertIsNone(s.window("msgbox"))
            self.assertIsNone(s.window("lock"))

        with self.subTest("after Set Password the focus is on Lock"):
            s.key("Tab")
            s.type_text("abc")
            self.press_for_a_message(s, "alt+t")
            box = self.press_for_a_message(s, "alt+s")
            self.assertTrue(box["text"].startswith("Your new password has been set."), box)
            wait_until(lambda: s.focus() == "CMDlock", 5, "the focus on CMDlock")
            # So Enter locks, and does not end the program.
            s.key("Return")
            self.assert_locked_under_a_still_cursor(s)

        with self.subTest("a key on the cover with the prompt up puts the focus in the box"):
            s.key("space")
            wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
            s.key("Tab")
            wait_until(lambda: s.focus() == "CMDunlocksys", 5, "Tab to reach Unlock")
            s.drive("setfocus", "lock")  # the cover has the keyboard, the prompt stays up
            wait_until(lambda: s.focus() is None or s.focus() == "FRMlock", 5,
                       "the cover to have the focus")
            s.key("Right")
            wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in TXTpwd1")
            self.assertEqual(s.text("TXTpwd1"), "")
            s.type_text("abc")
            box = self.press_for_a_message(s, "Return")
            self.assertEqual(box["text"], attempts_text(1))
            self.assert_unlocked(s, desktop)

    def test_a_key_held_on_the_cover_types_once(self):
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        s.point_at_desktop()
        s.set_focus("TXTpwd1")
        # The X server repeats a held key; in the box the repeats type.
        s.xdotool("keydown", "a")
        time.sleep(1.2)  # the hold itself: the X server repeats after 0.66 s
        s.xdotool("keyup", "a")
        wait_until(lambda: len(s.text("TXTpwd1")) > 3, 5, "a held key to repeat in the box")
        s.set_text("TXTpwd1", "")
        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        s.xdotool("keydown", "x")
        time.sleep(1.2)  # the hold itself, as above
        s.xdotool("keyup", "x")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        wait_until(lambda: s.text("TXTpwd1"), 5, "the held key to type into the box")
        # The repeats all came before the key went up, so before the marker.
        s.keys_handled()
        self.assertEqual(s.text("TXTpwd1"), "x")
        self.assertEqual(s.focus(), "TXTpwd1")

    def test_unchecked_message_and_a_wrong_password_by_the_button(self):
        # Pressing Unlock (Alt+U) rather than Enter: the focus still goes back
        # to the box with the text selected, not to the button.
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        s.point_at_desktop()
        s.key("alt+o")
        check = wait_until(lambda: s.window("CHKmessage", visible=True), 5, "the options panel")
        s.mouse_click(*centre(check["rect"]))
        wait_until(lambda: s.control("CHKmessage")["checked"] is False, 5, "CHKmessage to clear")
        s.mouse_click(*centre(s.control("CMDcancel")["rect"]))
        s.mouse_click(*centre(s.control("CMDlock")["rect"]))
        self.assert_locked_under_a_still_cursor(s)
        self.bring_prompt(s, 100, 100)
        s.type_text("wrong")
        box = self.press_for_a_message(s, "alt+u")
        self.assertEqual(box["text"], BUILT_IN_MESSAGE)
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus back in TXTpwd1")
        self.assertEqual(selection(s, "TXTpwd1"), (0, 5))


class ReachTest(LockCase):
    def test_a_prompt_dragged_off_the_screen_comes_back_when_shown_again(self):
        s = self.session()
        s.launch("pw")
        s.accept_notice()
        s.point_at_desktop()
        s.key("alt+l")
        self.assert_locked_under_a_still_cursor(s)
        main = self.bring_prompt(s, 500, 20)
        area = s.monitors()[0]["work"]
        width, height = harness.SCREEN_SIZE

        # Dragged by its caption to the bottom right corner, mostly out of sight.
        l, t, r, b = main["rect"]
        s.xdotool("mousemove", l + 60, t + 8, "mousedown", 1)
        # The pauses pace the drag (the moves seen one by one); nothing is
        # waited for.
        s.xdotool("mousemove", l + 200, t + 100)
        time.sleep(0.2)
        s.xdotool("mousemove", width - 4, height - 4)
        time.sleep(0.3)
        s.xdotool("mouseup", 1)
        wait_until(lambda: s.main()["rect"][2] > width, 5, "the drag to move the prompt")
        self.assertFalse(inside(title_bar(s), area), title_bar(s))

        s.mouse_move(300, 300)  # over the cover
        s.mouse_move(310, 305)
        wait_until(lambda: inside(title_bar(s), area), 5, "the caption to come back inside")
        l, t, r, b = title_bar(s)
        self.assertEqual(r, area[2], "moved further than needed across")
        self.assertGreater(t, area[3] - 2 * (b - t), "moved further than needed down")

        # Moved off the top left by another program: the next move over the
        # cover brings it back to the corner, the nearest place inside.
        s.drive("move", "main", -700, -300)
        s.mouse_move(320, 310)
        wait_until(lambda: inside(title_bar(s), area), 5, "the caption to come back inside")
        self.assertEqual(title_bar(s)[:2], (area[0], area[1]))


class WindowOrderTest(harness.E2ETestCase):
    def test_each_label_lies_just_before_its_box_and_the_tab_order_stays(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        order = s.drive("zorder")["children"]
        for label, box in (("LBLpwd1", "TXTpwd1"), ("LBLpwd2", "TXTpwd2")):
            self.assertEqual(order.index(box), order.index(label) + 1, order)
        # The tab stops among the children, in window order, are the tab order.
        stops = [n for n in order if n in layout.TAB_ORDER]
        self.assertEqual(stops, layout.TAB_ORDER)
        # Each frame comes just before the first control it groups and before
        # every other one, so that its caption is read first.
        for frame in ("FRAmessage", "FRAbg", "FRAsystem", "FRActrl"):
            inside = [order.index(n) for n, (container, *_) in layout.CONTROLS.items()
                      if container == frame]
            self.assertEqual(min(inside), order.index(frame) + 1, (frame, order))
        self.assertLess(order.index("LBLme"), order.index("IMGspider"))

        s.point_at_desktop()
        s.set_focus("CMDexit")
        wait_until(lambda: s.focus() == "CMDexit", 5, "the focus on CMDexit")
        seen = []
        for _ in range(5):
            before = seen[-1] if seen else "CMDexit"
            s.key("Tab")
            try:
                wait_until(lambda: s.focus() != before, 5, "Tab to move the focus")
            except harness.HarnessError:
                pass  # it did not move: the comparison below says so
            seen.append(s.focus())
        self.assertEqual(seen, ["CMDoptions", "CMDabout", "TXTpwd1", "TXTpwd2", "CMDtest"])
        s.key("shift+Tab", "shift+Tab", "shift+Tab")
        wait_until(lambda: s.focus() == "CMDabout", 5, "Shift+Tab back to CMDabout")
        # An arrow key from a button steps past the label onto the box.
        s.key("Right")
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "Right to reach TXTpwd1")


# A screen reader's request for what it can read of a window.
WM_GETOBJECT, OBJID_CLIENT = 0x003D, 0xFFFFFFFC


class ScreenReaderNamesTest(harness.E2ETestCase):
    """Wine's oleacc takes the names but does not implement them (a FIXME
    says what it was given), so what is tried here is the program's side:
    with no screen reader oleacc is never loaded, neither at start-up nor
    with FRMmain built and shown; the first request for an accessible object,
    which a screen reader makes of FRMmain or of a control before it reads
    it, loads oleacc and names each control that has no label before it.
    Slider1 is a common control, whose requests the program hears only by
    subclassing it."""

    def test_the_unlabelled_controls_are_named_when_a_screen_reader_asks(self):
        for asked in ("Slider1", "main"):
            with self.subTest(asked=asked):
                s = self.session(name=asked)
                trace = s.dir / "oleacc.log"
                s.launch(debug="+loaddll,+oleacc", stderr=trace)
                s.accept_notice()
                s.drive("flush")  # every message so far handled
                self.assertNotIn("oleacc.dll", trace.read_text(errors="replace"),
                                 "oleacc was loaded with no screen reader")
                s.drive("send", asked, WM_GETOBJECT, 0, OBJID_CLIENT)
                named = {}

                def names_given():
                    for line in trace.read_text(errors="replace").splitlines():
                        if "SetHwndPropStr" in line and 'L"' in line:
                            hwnd = int(line.split("(", 1)[1].split()[0], 16)
                            named[hwnd] = line.rsplit('L"', 1)[1].rstrip('")')
                    return len(named) >= 3

                wait_until(names_given, 10, "the names to be given")
                c = s.controls()
                self.assertEqual({name: named.get(int(c[name]["hwnd"], 16))
                                  for name in ("TXTmessage", "Slider1", "PICcolor")},
                                 {"TXTmessage": "Message shown for a wrong password",
                                  "Slider1": "Minutes until the log-off or reboot",
                                  "PICcolor": "Lock screen colour"})
                s.stop()


# COLOR_* indices of the scheme.
COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT = 5, 8, 15, 18


def dark_pixels(shot, rect, inset=2):
    l, t, r, b = rect
    return sum(1 for y in range(t + inset, b - inset) for x in range(l + inset, r - inset)
               if max(shot.pixel(x, y)) < 90)


class ColourSchemeTest(harness.E2ETestCase):
    def test_fixed_backgrounds_keep_readable_text_under_high_contrast(self):
        s = self.session()
        # White text on black, as Windows' "High Contrast Black", set before
        # the program starts.
        for element, rgb in ((COLOR_WINDOW, (0, 0, 0)), (COLOR_WINDOWTEXT, (255, 255, 255)),
                             (COLOR_BTNFACE, (0, 0, 0)), (COLOR_BTNTEXT, (255, 255, 255))):
            s.drive("syscolor", element, *rgb)
        s.launch()
        s.accept_notice()
        type_into(s, "TXTpwd1", "secret")
        s.set_focus("CMDexit")  # no caret or selection in the box
        c = s.controls()
        shot = s.screenshot()
        l, t, r, b = c["__main__"]["client"]
        self.assertEqual(shot.pixel(l + 2, b - 3), (0, 0, 0), "the scheme is not in effect")
        box = c["TXTpwd1"]["rect"]
        self.assertEqual(shot.pixel(box[0] + 4, box[1] + 4), (255, 255, 255))
        self.assertGreater(dark_pixels(shot, box), 10, "the stars do not show on the white")
        self.assertGreater(dark_pixels(shot, c["LBLme"]["rect"], inset=0), 10,
                           "By Pellowan. does not show on the picture")


if __name__ == "__main__":
    harness.main()
