"""The 32-bit build under 32-bit Wine: it starts, shows the notice, and
after Yes its main window."""

import harness
import layout

NEEDS_WIN32 = True


class Win32SmokeTest(harness.E2ETestCase):
    def test_notice_then_main_window(self):
        s = self.session(exe="win32")
        s.launch()
        box = s.msgbox(30)
        self.assertEqual(box["title"], "Holdrim Disclaimer and Legal Notice.")
        self.assertEqual(box["icon"], "stop", box["icon_scores"])
        s.answer(harness.IDYES)
        harness.wait_until(lambda: s.window("main", visible=True), 20, "FRMmain to show")
        controls = s.controls()
        self.assertEqual(controls["__main__"]["title"], layout.CAPTION)
        self.assertEqual(controls["__main__"]["focus"], "CMDexit")
        self.assertEqual(layout.layout_mismatches(controls, 96), [])


if __name__ == "__main__":
    harness.main()
