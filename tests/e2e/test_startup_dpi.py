"""The main window as it first shows at 144 DPI: sizes and places in pixels
follow the DPI; on a small screen its top lies above the screen's edge."""

import harness
import layout
import test_startup


class MainWindowAt144Dpi(test_startup.MainWindowTest):
    dpi = 144


class SmallScreenTest(harness.E2ETestCase):
    def test_top_may_lie_above_the_screen(self):
        # 640x480 at 144 DPI: top = 2400 - 1.5 * 2190 twips = -88.5 px.
        s = self.session(dpi=144, screen=(640, 480))
        s.launch()
        s.accept_notice()
        left, top, width, height = layout.expected_window_rect(144, 640, 480)
        self.assertLess(top, 0)
        l, t, r, b = s.main()["rect"]
        self.assertLessEqual(abs(l - left), 1, f"left {l}, wanted {left:.2f}")
        self.assertLessEqual(abs(t - top), 1, f"top {t}, wanted {top:.2f}")


if __name__ == "__main__":
    harness.main()
