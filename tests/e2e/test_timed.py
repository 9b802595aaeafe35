"""Timed log-off: the slider and its captions, and a real one-minute log-off
after Ok, heard by another window of the Wine session."""

import time

import harness
from harness import wait_until
from gestures import COLLAPSED, expand, height


def captions(s):
    c = s.controls()
    return c["OPTlogoff"]["text"], c["OPTreboot"]["text"]


def captions_for(minutes):
    return f"Logoff after {minutes} minutes.", f"Reboot after {minutes} minutes."


def slider_key(s, key, minutes):
    """Presses key on the focused slider and waits for the captions to say
    minutes."""
    s.key(key)
    wanted = captions_for(minutes)
    wait_until(lambda: captions(s) == wanted, 5, f"{key} to give {wanted}")


class SliderTest(harness.E2ETestCase):
    def test_option_buttons_enable_the_slider_and_its_keys_set_the_captions(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        expand(s)
        self.assertEqual(captions(s), ("Logoff after ? minutes.", "Reboot after ? minutes."))
        self.assertFalse(s.control("Slider1")["enabled"])
        for button, enabled in (("OPTlogoff", True), ("OPTnone", False), ("OPTreboot", True),
                                ("OPTnone", False), ("OPTlogoff", True)):
            s.click(button)
            wait_until(lambda: s.control(button)["checked"], 5, f"{button} to be selected")
            self.assertEqual(s.control("Slider1")["enabled"], enabled, f"after {button}")
            # Option buttons are no change to apply.
            self.assertFalse(s.control("CMDapply")["enabled"], f"after {button}")
        self.assertEqual(captions(s), ("Logoff after ? minutes.", "Reboot after ? minutes."))

        s.set_focus("Slider1")
        wait_until(lambda: s.focus() == "Slider1", 5, "the focus on Slider1")
        s.point_at_desktop()
        # Steps of 1 and 10, and the ends of 1 to 59.
        for key, minutes in (("Right", 2), ("Next", 12), ("End", 59), ("Right", 59),
                             ("Left", 58), ("Prior", 48), ("Home", 1), ("Left", 1)):
            slider_key(s, key, minutes)
        self.assertTrue(s.control("CMDapply")["enabled"], "a slider move is a change")
        # No countdown armed: neither Apply nor Ok ran.
        self.assertIsNone(s.window("lock"))


class TimedLogoffTest(harness.E2ETestCase):
    def test_logoff_one_minute_after_ok(self):
        s = self.session()
        log = s.listen()
        s.launch()
        s.accept_notice()
        expand(s)
        s.click("OPTlogoff")
        wait_until(lambda: s.control("Slider1")["enabled"], 5, "Slider1 to be enabled")
        s.set_focus("Slider1")
        wait_until(lambda: s.focus() == "Slider1", 5, "the focus on Slider1")
        s.point_at_desktop()
        slider_key(s, "Right", 2)
        slider_key(s, "Left", 1)

        s.click("CMDok")
        armed = time.monotonic()
        wait_until(lambda: abs(height(s) - COLLAPSED) <= 1, 5, "Ok to fold the panel")
        self.assertEqual(log.read_text().split("\n")[0], "ready")
        # Not locked, and still there well into the minute.
        self.assertIsNone(s.window("lock", visible=True))
        time.sleep(max(0.0, armed + 50 - time.monotonic()))
        self.assertTrue(s.alive(), "the program ended before the minute was up")
        self.assertEqual(log.read_text().strip(), "ready", "a log-off before the minute was up")

        wait_until(lambda: not s.alive(), armed + 75 - time.monotonic(),
                   "the program to end after the minute")
        elapsed = time.monotonic() - armed
        self.assertGreaterEqual(elapsed, 58.0, f"ended {elapsed:.1f} s after Ok")
        # The other window of the session was asked to end with it.
        lines = wait_until(lambda: [line for line in log.read_text().split("\n")[1:] if line],
                           10, "the listener to log the log-off")
        self.assertTrue(lines[0].startswith("WM_QUERYENDSESSION wParam=") and
                        lines[0].endswith(" lParam=0x0"), lines)
        self.assertTrue(any(line.startswith("WM_ENDSESSION wParam=1") for line in lines), lines)


if __name__ == "__main__":
    harness.main()
