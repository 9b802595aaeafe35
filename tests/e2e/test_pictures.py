"""The lock screen's colour and picture, chosen through the real colour and
file choosers and applied from the options panel: what the locked screen
shows, pictures larger than the screen, and files that cannot be shown."""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import harness
import layout
from harness import IDOK, wait_until
from gestures import (BROKEN, GOOD, PICTURES, choose_file, expand, height, lock_by_click,
                      start_expanded, unlock_at_first_try)
from texts import LOAD_ERROR

PASSWORD = "pw"
NAVY, PLUM, BLACK = (18, 52, 86), (150, 30, 110), (0, 0, 0)
SCREEN_W, SCREEN_H = harness.SCREEN_SIZE


def expected_pictures():
    """name -> (width, height, [top-left, top-right, bottom-left, bottom-right])
    with colours as (r, g, b), or None for a transparent quadrant."""
    result = {}
    for line in (GOOD / "expected.txt").read_text().split("\n"):
        if not line.strip():
            continue
        name, w, h, *quadrants = line.split()
        result[name] = (int(w), int(h), [None if q == "-" else tuple(bytes.fromhex(q))
                                         for q in quadrants])
    return result


def close(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def choose_colour(s, rgb):
    s.click("CMDcolor")
    s.choose_colour(rgb)


def apply_without_message(s):
    """Apply, and wait for it to finish (it disables itself last; a message
    box on the way would hold it)."""
    s.click("CMDapply")
    wait_until(lambda: s.window("msgbox") or not s.control("CMDapply")["enabled"], 10,
               "Apply to finish")
    box = s.window("msgbox")
    if box:
        raise AssertionError("Apply showed a message: " + s.msgbox()["text"])


def rect_of(window):
    l, t, r, b = window["rect"]
    return l, t, r - l, b - t


def main_rect_if_shown(s):
    main = s.window("main", visible=True)
    return main["rect"] if main else None


def inside(x, y, rect):
    return rect is not None and rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


class LockScreenChecks:
    """Checks of what the shown lock screen looks like (for a TestCase)."""

    def assert_centred(self, pic, w, h):
        """PIClock holds a w x h picture centred on the 1024 x 768 screen."""
        left, top, width, height = rect_of(pic)
        self.assertEqual((width, height), (w, h))
        # Centred in twips: half a pixel either way is rounding.
        self.assertLessEqual(abs(left - (SCREEN_W / 2 - w / 2)), 0.5, f"left {left}")
        self.assertLessEqual(abs(top - (SCREEN_H / 2 - h / 2)), 0.5, f"top {top}")

    def assert_picture_shown(self, shot, pic, quadrants, tolerance, background):
        """Every pixel of PIClock has its quadrant's colour (a transparent one
        shows the background), and the pixels around it are the background."""
        left, top, w, h = rect_of(pic)
        for y in range(h):
            for x in range(w):
                wanted = quadrants[(0 if x < w // 2 else 1) + (0 if y < h // 2 else 2)]
                wanted = background if wanted is None else wanted
                seen = shot.pixel(left + x, top + y)
                self.assertTrue(close(seen, wanted, tolerance),
                                f"picture pixel {x},{y}: {seen}, wanted {wanted}")
        for x, y in ((left - 1, top - 1), (left + w, top + h), (left - 1, top + h),
                     (left + w, top - 1), (left + w // 2, top - 1), (left - 1, top + h // 2)):
            self.assertEqual(shot.pixel(x, y), background, f"just outside at {x},{y}")

    def assert_cover(self, s, shot, colour):
        """The lock screen shows colour everywhere (a grid of samples) except
        where the picture or a shown FRMmain lies."""
        lock = s.drive("lock")
        pic = lock["PIClock"]["rect"]
        main = main_rect_if_shown(s)
        for y in range(0, SCREEN_H, 16):
            for x in range(0, SCREEN_W, 16):
                if inside(x, y, pic) or inside(x, y, main):
                    continue
                self.assertEqual(shot.pixel(x, y), colour, f"cover pixel {x},{y}")
        for x, y in ((SCREEN_W - 1, SCREEN_H - 1), (SCREEN_W - 1, 0), (0, SCREEN_H - 1)):
            self.assertEqual(shot.pixel(x, y), colour, f"corner {x},{y}")


class ColourAndPictureTest(LockScreenChecks, harness.E2ETestCase):
    def test_chosen_colour_and_bitmap_on_the_lock_screen_then_black_after_unlock(self):
        s = self.session()
        start_expanded(s, PASSWORD)
        choose_colour(s, NAVY)
        with self.step("PICcolor shows the chosen colour"):
            swatch = s.control("PICcolor")["rect"]
            self.assertEqual(s.pixel((swatch[0] + swatch[2]) // 2,
                                     (swatch[1] + swatch[3]) // 2),
                             NAVY, "PICcolor after choosing")
        choose_file(s, GOOD / "bmp24.bmp")
        with self.step("choosing makes no lock screen before Apply"):
            self.assertIsNone(s.window("lock"), "FRMlock made before Apply")
            self.assertEqual(s.spi_get(), 0)

        apply_without_message(s)
        with self.step("Apply makes the lock screen, hidden, and suppresses the keys"):
            hidden = s.window("lock")
            self.assertIsNotNone(hidden, "Apply made no FRMlock")
            self.assertFalse(hidden["visible"])
            self.assertEqual(s.spi_get(), 1)
            self.assertIsNotNone(s.window("main", visible=True))

        w, h, quadrants = expected_pictures()["bmp24.bmp"]
        locked = lock_by_click(s)
        with self.step("the lock screen: the picture centred on the colour"):
            self.assertEqual(rect_of(locked), (0, 0, SCREEN_W, SCREEN_H))
            self.assert_centred(locked["PIClock"], w, h)
            shot = s.screenshot()
            s.save_artifact("lock-navy-bmp24")
            self.assert_picture_shown(shot, locked["PIClock"], quadrants, 4, NAVY)
            self.assert_cover(s, shot, NAVY)

        unlock_at_first_try(s, PASSWORD)
        with self.step("unlocking ends the key suppression"):
            self.assertEqual(s.spi_get(), 0)
        locked = lock_by_click(s)
        with self.step("the next lock screen is a new one: black, no picture"):
            shot = s.screenshot()
            main = main_rect_if_shown(s)
            for y in range(0, SCREEN_H, 8):
                for x in range(0, SCREEN_W, 8):
                    if not inside(x, y, main):
                        self.assertEqual(shot.pixel(x, y), BLACK, f"pixel {x},{y} after unlock")
            left, top, pw, ph = rect_of(locked["PIClock"])
            for y in range(top, top + ph):
                for x in range(left, left + pw):
                    self.assertEqual(shot.pixel(x, y), BLACK, f"PIClock pixel {x},{y}")
        unlock_at_first_try(s, PASSWORD)

    def test_picture_larger_than_the_screen_overhangs_equally(self):
        # Bottom-up and top-down, each decoded in several bands of rows.
        work = Path(tempfile.mkdtemp(prefix="holdrim2-large-"))
        self.addCleanup(shutil.rmtree, work, True)
        subprocess.run([sys.executable, str(PICTURES / "make_fixtures.py"), "--large", str(work),
                        "large.bmp", "large_topdown.bmp"], check=True, timeout=120)
        s = self.session()
        start_expanded(s, PASSWORD)
        for name in ("large.bmp", "large_topdown.bmp"):
            with self.subTest(picture=name):
                if abs(height(s) - round(harness.twips_to_px(layout.EXPANDED_HEIGHT, 96))) > 1:
                    expand(s)
                choose_file(s, work / name)
                apply_without_message(s)
                locked = lock_by_click(s)
                # 2000 x 1500: 488 px over the left and the right edge, 366 over
                # the top and the bottom.
                self.assertEqual(locked["PIClock"]["rect"], [-488, -366, 1512, 1134])
                shot = s.screenshot()
                s.save_artifact("lock-" + Path(name).stem)
                red, green, blue, yellow = (248, 0, 0), (0, 248, 0), (0, 0, 248), (248, 248, 0)
                main = main_rect_if_shown(s)
                # The picture's middle at the screen's middle, its quadrants
                # reaching every corner, its white frame out of sight.
                for (x, y), colour in (((511, 383), red), ((512, 383), green),
                                       ((511, 384), blue), ((512, 384), yellow), ((0, 0), red),
                                       ((SCREEN_W - 1, 0), green), ((0, SCREEN_H - 1), blue),
                                       ((SCREEN_W - 1, SCREEN_H - 1), yellow),
                                       ((SCREEN_W // 2, 0), green), ((0, SCREEN_H // 2), blue)):
                    if not inside(x, y, main):
                        self.assertEqual(shot.pixel(x, y), colour, f"pixel {x},{y}")
                unlock_at_first_try(s, PASSWORD)

    def test_every_good_fixture_loads_and_shows(self):
        s = self.session()
        start_expanded(s, PASSWORD)
        choose_colour(s, NAVY)
        for name, (w, h, quadrants) in expected_pictures().items():
            with self.step(f"the picture {name}"):
                if s.window("lock", visible=True):
                    unlock_at_first_try(s, PASSWORD)  # a failed check left it locked
                if abs(height(s) - round(harness.twips_to_px(layout.EXPANDED_HEIGHT, 96))) > 1:
                    expand(s)
                choose_file(s, GOOD / name)
                apply_without_message(s)
                locked = lock_by_click(s)
                self.assert_centred(locked["PIClock"], w, h)
                shot = s.screenshot()
                # 5-bit channels widen to 248 or 255; JPEG rounds.
                self.assert_picture_shown(shot, locked["PIClock"], quadrants,
                                          12 if name.endswith(".jpg") else 8, NAVY)
                unlock_at_first_try(s, PASSWORD)


class BrokenPictureTest(LockScreenChecks, harness.E2ETestCase):
    def test_every_unloadable_file_is_answered_and_apply_goes_on(self):
        s = self.session()
        start_expanded(s, PASSWORD)
        # A good picture first: each refusal must leave it in place.
        choose_colour(s, NAVY)
        choose_file(s, GOOD / "bmp24.bmp")
        apply_without_message(s)
        # A colour chosen after that Apply: only an Apply that goes on past its
        # error can bring it to the lock screen.
        choose_colour(s, PLUM)

        # A file that was chosen and then removed, and one that a folder of the
        # same name replaced.
        gone, folder = s.dir / "gone.bmp", s.dir / "folder.bmp"
        candidates = [(p.name, p) for p in sorted(BROKEN.iterdir())]
        candidates += [("missing", gone), ("directory", folder)]
        for name, path in candidates:
            with self.step(f"the unloadable file {name}"):
                if name in ("missing", "directory"):
                    shutil.copy(GOOD / "bmp24.bmp", path)
                choose_file(s, path)
                if name in ("missing", "directory"):
                    path.unlink()
                    if name == "directory":
                        path.mkdir()
                self.assertTrue(s.control("CMDapply")["enabled"])
                s.click("CMDapply")
                box = s.msgbox(10)
                self.assertEqual(box["text"], LOAD_ERROR)
                self.assertEqual(box["title"], "Holdrim2")
                self.assertEqual(box["icon"], "stop", box["icon_scores"])
                self.assertEqual([b["id"] for b in box["buttons"]], [IDOK])
                s.answer(IDOK)
                # The rest of Apply ran: it disables itself last.
                wait_until(lambda: not s.control("CMDapply")["enabled"], 10,
                           "Apply to finish after the message")
                self.assertIsNone(s.window("msgbox"), "a second message")
                self.assertTrue(s.alive())

        locked = lock_by_click(s)
        with self.step("the good picture stayed, and the last colour came through"):
            w, h, quadrants = expected_pictures()["bmp24.bmp"]
            self.assert_centred(locked["PIClock"], w, h)
            shot = s.screenshot()
            s.save_artifact("lock-after-broken-files")
            self.assert_picture_shown(shot, locked["PIClock"], quadrants, 4, PLUM)
            self.assert_cover(s, shot, PLUM)
        unlock_at_first_try(s, PASSWORD)

if __name__ == "__main__":
    harness.main()
