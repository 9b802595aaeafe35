"""The copy of the program that its watchdog starts again after a kill is the
one that was killed: every control of FRMmain, its text, state and place,
the same while locked with the prompt up, and again after the unlock, as a
lock and unlock of the first copy left them. The options panel and the
password boxes are left as a user leaves them halfway: a Test passed but no
password set, a message typed and not applied, an action chosen with the
slider never moved (the captions still say "?"), and the window dragged
elsewhere."""

import os
import signal

import harness
from harness import wait_until
from gestures import bring_prompt, expand, lock_by_click, unlock_with
from test_watchdog import PASSWORD, REGISTRY, WatchdogCase

# What the driver tells of a control that is the program's own: not its
# handle, nor where the screen has the window.
FIELDS = ("class", "text", "client", "visible", "shown", "enabled", "focused", "tabstop",
          "style", "exstyle", "checked", "value")
MAIN_FIELDS = ("title", "rect", "visible", "enabled", "style", "exstyle", "topmost")


def settled(s):
    """Unlocked: the report's box gone, FRMmain active again and the focus
    back in one of its controls, which the window gives it as it is
    activated."""
    wait_until(lambda: s.focus() is not None, 10, "the focus back in FRMmain")


def described(s):
    """FRMmain and each of its named controls, as the driver tells them."""
    controls = s.controls()
    main = controls.pop("__main__")
    shown = {name: {k: c.get(k) for k in FIELDS} for name, c in controls.items()
             if c["name"]}
    shown["FRMmain"] = {k: main.get(k) for k in MAIN_FIELDS}
    return shown


class ResumedControlsTest(WatchdogCase):
    def assert_same(self, before, after, when):
        differences = [f"{name}.{field}: {was!r} -> {after.get(name, {}).get(field)!r}"
                       for name in before for field, was in before[name].items()
                       if after.get(name, {}).get(field) != was]
        differences += [f"{name}: only after" for name in after if name not in before]
        self.assertEqual(differences, [], f"{when}, the copy started again differs")

    def test_every_control_comes_back_as_it_was(self):
        s = self.session(registry=REGISTRY)
        trace, program = self.start(s, "program")

        # Halfway through setting a new password, and through the options.
        s.set_text("TXTpwd1", "newer")
        s.set_text("TXTpwd2", "newer")
        s.click("CMDtest")
        s.msgbox(10)
        s.answer(harness.IDOK)
        self.assertTrue(s.control("CMDset")["enabled"])
        expand(s)
        s.set_text("TXTmessage", "Typed, never applied.")
        s.click("CHKmessage")
        s.click("OPTlogoff")
        wait_until(lambda: s.control("Slider1")["enabled"], 10, "the slider enabled")
        self.assertIn("?", s.text("OPTlogoff"))
        self.assertTrue(s.control("CMDapply")["enabled"])
        s.click("CMDoptions")
        s.drive("move", "main", 100, 80)  # dragged away from where it started
        wait_until(lambda: s.window("main")["rect"][:2] == [100, 80], 10, "FRMmain moved")

        # A lock and an unlock of the first copy: what the unlock leaves.
        watchdog = self.lock(s, program)
        bring_prompt(s)
        locked = described(s)
        unlock_with(s, PASSWORD)
        self.assert_as_it_was(s, program)
        settled(s)
        unlocked = described(s)

        # Again, killed while locked this time.
        watchdog = self.lock(s, program)
        bring_prompt(s)
        self.assert_same(locked, described(s), "locked again")
        os.kill(program, signal.SIGKILL)
        again, _ = self.resumed(s, program, watchdog)
        bring_prompt(s)
        self.assert_same(locked, described(s), "locked")
        unlock_with(s, PASSWORD)
        self.assert_as_it_was(s, again)
        settled(s)
        self.assert_same(unlocked, described(s), "unlocked")


if __name__ == "__main__":
    harness.main()
