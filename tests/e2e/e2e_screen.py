"""Screenshots of a session's X screen: read back as pixels, saved as PNG."""

import re
import subprocess
import time
from pathlib import Path

from e2e_common import ARTIFACTS_DIR, HarnessError


class Screenshot:
    """A screen image read from a binary PPM."""

    def __init__(self, ppm_bytes, display):
        self.display = display
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm_bytes)
        if not match:
            raise HarnessError("unreadable screenshot")
        self.width, self.height = int(match.group(1)), int(match.group(2))
        # A 16-bit ImageMagick writes two bytes a sample (maxval 65535).
        self._sample_bytes = 2 if int(match.group(3)) > 255 else 1
        self._data = ppm_bytes[match.end():]
        self._ppm = ppm_bytes

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise HarnessError(f"pixel {x},{y} is off the screen")
        n = self._sample_bytes
        i = (y * self.width + x) * 3 * n
        return tuple(self._data[i:i + 3 * n:n])  # the high byte of each sample

    def count_unlike(self, colour, rect=None, step=1):
        """How many pixels of rect (left, top, right, bottom; the whole screen
        by default), taken every step pixels each way, are not colour."""
        left, top, right, bottom = rect or (0, 0, self.width, self.height)
        return sum(1 for y in range(max(top, 0), min(bottom, self.height), step)
                   for x in range(max(left, 0), min(right, self.width), step)
                   if self.pixel(x, y) != tuple(colour))

    def save_png(self, path, crop=None):
        """crop: (left, top, right, bottom) in screen pixels."""
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        argv = ["convert", "ppm:-"]
        if crop:
            left, top, right, bottom = crop
            left, top = max(left, 0), max(top, 0)
            argv += ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]
        subprocess.run(argv + [str(path)], input=self._ppm, check=True, timeout=30)
        return path


class ScreenCapture:
    """A session's screenshots. Needs self.display and self.flush()."""

    def screenshot(self, path=None):
        try:
            self.flush()
        except HarnessError:
            pass  # a hung or absent program: take the screen as it is
        time.sleep(0.15)
        run = subprocess.run(["import", "-display", self.display, "-window", "root", "ppm:-"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        if run.returncode != 0:
            raise HarnessError("import could not take a screenshot")
        shot = Screenshot(run.stdout, self.display)
        if path:
            shot.save_png(path)
        return shot

    def pixel(self, x, y):
        return self.screenshot().pixel(x, y)

    def save_artifact(self, name, crop=None):
        path = ARTIFACTS_DIR / (name if name.endswith(".png") else name + ".png")
        return self.screenshot().save_png(path, crop=crop)

