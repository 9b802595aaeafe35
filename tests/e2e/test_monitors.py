"""Two monitors side by side (Xephyr with two screens and Xinerama): FRMlock
fills the primary one, a plain cover of the same black fills the other, the
mouse over either brings the prompt, and Unlock takes both away. A hundred
changes of the display in a row, on two monitors and as changes of the
resolution on one, leave every monitor covered and no window more."""

import subprocess

import harness
from harness import IDOK, wait_until
from gestures import centre, lock_by_keys

WM_DISPLAYCHANGE = 0x7E
CHANGES = 100

BLACK = (0, 0, 0)
# The X root shows where no window is; painted, so that black on a screenshot
# means a window covers the place.
ROOT = (0x33, 0x66, 0x99)


class TwoMonitorsTest(harness.E2ETestCase):
    def paint_root(self, s, size):
        picture = s.dir / "root.ppm"
        subprocess.run(["convert", "-size", "%dx%d" % size, "xc:#%02x%02x%02x" % ROOT,
                        str(picture)], check=True, timeout=30)
        # display sets the root's background and returns; its exit code says
        # nothing useful, the screenshot below does.
        subprocess.run(["display", "-display", s.display, "-window", "root", str(picture)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def test_lock_covers_both_monitors_and_unlock_takes_both_away(self):
        s = self.session(two_monitors=True)
        monitors = s.monitors()
        primary = [m["rect"] for m in monitors if m["primary"]]
        others = [m["rect"] for m in monitors if not m["primary"]]
        self.assertEqual((len(primary), len(others)), (1, 1), monitors)
        primary, other = primary[0], others[0]
        screen = (0, 0, max(primary[2], other[2]), max(primary[3], other[3]))
        self.paint_root(s, screen[2:])
        shot = s.screenshot()
        self.assertEqual(shot.count_unlike(ROOT, screen, step=8), 0, "the root is not painted")

        s.launch("two")
        s.accept_notice()
        # No window manager: the keys go to the X window under the pointer.
        s.mouse_move(*centre(s.main()["rect"]))
        lock = lock_by_keys(s)
        s.settle()  # the made-up move, queued as the cover appeared, has been handled
        self.assertIsNone(s.window("main", visible=True), "the prompt came with no mouse move")

        answer = s.drive("lock")
        self.assertEqual(lock["rect"], primary)
        pic = answer["PIClock"]["rect"]
        self.assertLessEqual(abs(pic[0] + pic[2] - primary[0] - primary[2]), 1, pic)
        self.assertLessEqual(abs(pic[1] + pic[3] - primary[1] - primary[3]), 1, pic)
        covers = answer["covers"]
        self.assertEqual([(c["rect"], c["visible"], c["topmost"]) for c in covers],
                         [(other, True, True)])
        self.assertEqual(s.spi_get(), 1)
        shot = s.screenshot()
        s.save_artifact("two-monitors-locked")
        self.assertEqual(shot.count_unlike(BLACK, screen, step=2), 0,
                         "a monitor is not all black")

        # The second monitor's cover keeps its shape as FRMlock does: a hole
        # cut into it and a layered, transparent style are put back at once.
        cover = covers[0]["hwnd"]
        s.drive("setrgn", cover, 0, 0, 1, 1)
        s.drive("addexstyle", cover, 0x80000 | 0x20)  # WS_EX_LAYERED | WS_EX_TRANSPARENT
        wait_until(lambda: not s.drive("region", cover)["region"]
                   and not s.drive("lock")["covers"][0]["exstyle"] & 0x80020
                   and s.screenshot().count_unlike(BLACK, screen, step=4) == 0, 1.5,
                   "the second monitor's cover back in its shape")

        # The mouse over the second monitor's cover brings the prompt too.
        x, y = centre(other)
        s.mouse_over(x, y)
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        main = s.main()
        self.assertEqual((main["focus"], main["active"]), ("TXTpwd1", "FRMmain"))
        order = [w["class"] for w in s.windows()]
        self.assertLess(order.index(harness.MAIN_CLASS), order.index(harness.LOCK_CLASS), order)

        s.mouse_move(*centre(s.control("TXTpwd1")["rect"]))
        s.type_text("two")
        wait_until(lambda: s.text("TXTpwd1") == "two", 5, "the password in TXTpwd1")
        s.key("alt+u")
        box = s.msgbox(10)
        self.assertEqual(box["text"], 'There were "NO" attempts at accessing your system')
        s.answer(IDOK)

        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        self.assertEqual([w for w in s.windows(all=True) if w["class"] == harness.COVER_CLASS],
                         [])
        self.assertEqual(s.spi_get(), 0)
        shot = s.screenshot()
        for monitor in (primary, other):
            self.assertEqual(shot.pixel(monitor[0] + 3, monitor[3] - 3), ROOT,
                             f"the monitor at {monitor} is still covered")

    def windows_of(self, s, pid):
        """The program's windows: top-level ones with every descendant."""
        tops = [w for w in s.windows(all=True) if w["pid"] == pid]
        return sorted(w["hwnd"] for top in tops
                      for w in [top, *s.children(top["hwnd"])])

    def test_a_hundred_display_changes_on_two_monitors_leave_no_window_more(self):
        s = self.session(two_monitors=True)
        monitors = [m["rect"] for m in s.monitors()]
        screen = (0, 0, max(m[2] for m in monitors), max(m[3] for m in monitors))
        self.paint_root(s, screen[2:])
        s.launch("two")
        s.accept_notice()
        s.mouse_move(*centre(s.main()["rect"]))
        lock = lock_by_keys(s)
        before = self.windows_of(s, lock["pid"])
        # What the system sends at each change of the monitors: the program
        # reads them again each time.
        for i in range(CHANGES):
            s.drive("send", "lock", WM_DISPLAYCHANGE, 32, (480 << 16) | 800)
            if i % 20 == 19:
                self.assertEqual(s.screenshot().count_unlike(BLACK, screen, step=4), 0,
                                 f"a monitor uncovered after {i + 1} changes")
        answer = s.drive("lock")
        self.assertEqual([(c["rect"], c["visible"]) for c in answer["covers"]],
                         [(m, True) for m in monitors if m != answer["rect"]])
        self.assertEqual(self.windows_of(s, lock["pid"]), before)

    def test_a_hundred_changes_of_resolution_leave_the_cover_fitted_and_no_window_more(self):
        s = self.session()
        s.launch("one")
        s.accept_notice()
        s.point_at_desktop()
        lock = lock_by_keys(s)
        before = self.windows_of(s, lock["pid"])
        sizes = ((800, 600), harness.SCREEN_SIZE)
        for i in range(CHANGES):
            width, height = sizes[i % 2]
            s.drive("resolution", width, height)
            rect = [0, 0, width, height]
            wait_until(lambda: s.window("lock", visible=True)["rect"] == rect, 10,
                       f"FRMlock to fill {width}x{height} at change {i + 1}")
            if i % 20 == 19:
                # Only the prompt may show on the black: the cursor moved
                # with the screen's edge may call it.
                main = s.window("main", visible=True)
                l, t, r, b = main["rect"] if main else (0, 0, 0, 0)
                shot = s.screenshot()
                uncovered = [(x, y) for y in range(0, height, 4) for x in range(0, width, 4)
                             if not (l <= x < r and t <= y < b) and shot.pixel(x, y) != BLACK]
                self.assertEqual(uncovered[:5], [], f"the desktop shows after {i + 1} changes")
        self.assertEqual(s.window("lock")["rect"], [0, 0, *harness.SCREEN_SIZE])
        self.assertEqual(self.windows_of(s, lock["pid"]), before)
        self.assertEqual(s.spi_get(), 1)


if __name__ == "__main__":
    harness.main()
