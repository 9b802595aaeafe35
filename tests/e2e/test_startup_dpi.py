"""The main window as it first shows at 144 DPI: sizes and places in pixels
follow the DPI; on a small screen where the place would put its caption above
the screen's edge it comes down just far enough to show it."""

import harness
import layout
from cases import MainWindowChecks


class MainWindowAt144Dpi(MainWindowChecks, harness.E2ETestCase):
    dpi = 144


class SmallScreenTest(harness.E2ETestCase):
    def test_the_title_bar_stays_inside_a_small_screen(self):
        # At 144 DPI the formula's top is 2400 - 1.5 * 2190 twips = -88.5 px on
        # 640x480 and -28.5 px on 800x600: the window comes down to the top of
        # the work area, the least move that shows its caption; left stays.
        for screen in ((800, 600), (640, 480)):
            with self.subTest(screen=screen):
                s = self.session(name=f"small-{screen[0]}", dpi=144, screen=screen)
                s.launch()
                s.accept_notice()
                left, top, width, height = layout.expected_window_rect(144, *screen)
                self.assertLess(top, 0)
                main = s.main()
                l, t, r, b = main["rect"]
                work = s.monitors()[0]["work"]
                self.assertEqual(t, work[1], f"top {t}, the work area {work}")
                self.assertLessEqual(abs(l - left), 1, f"left {l}, wanted {left:.2f}")
                self.assertLessEqual(main["client"][1], work[3])
                self.assertLessEqual(abs((b - t) - height), 1)


if __name__ == "__main__":
    harness.main()
