"""The program's own picture loading on every fixture (picture_check.exe, in
both builds), and the lock screen's picture and the program's memory: the largest allowed
pictures load within their memory budget, an animated GIF costs only its first
frame, refused pictures leave the memory where it was (in the 32-bit program
too, which must then still hold the largest picture), and a file swapped
between a small picture and a huge one while Apply runs again and again never
gets the huge one decoded.

Memory is the resident set of the Wine process running holdrim2.exe, read from
/proc: VmRSS now, and VmHWM, the peak since it was last reset (clear_refs)."""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

import harness
from harness import IDOK, wait_until
from gestures import (BROKEN, GOOD, PICTURES, choose_file, lock_by_click, program_pid,
                      start_expanded, unlock_at_first_try)
from texts import LOAD_ERROR

NEEDS_WIN32 = True
PASSWORD = "pw"
MIB = 1024 * 1024
LARGEST = 8192 * 8192 * 4  # the budget: 64M pixels decoded at 4 bytes
# What loading a picture may add to the peak, as a multiple of its decoded
# size, and what a refused one may leave behind, besides the few MiB the
# message box and the first use of the picture decoders take.
PEAK_RATIO = 2.5
SLACK = 16 * MIB


class Memory:
    """Resident and peak resident bytes of one process."""

    def __init__(self, pid):
        self.pid = pid

    def _status(self, key):
        for line in Path(f"/proc/{self.pid}/status").read_text().splitlines():
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
        raise harness.HarnessError(f"no {key} for {self.pid}")

    def resident(self):
        return self._status("VmRSS")

    def peak(self):
        return self._status("VmHWM")

    def reset_peak(self):
        """Makes the peak the current resident set; returns that."""
        Path(f"/proc/{self.pid}/clear_refs").write_text("5")
        return self.resident()


def make_large(directory, *names):
    subprocess.run([sys.executable, str(PICTURES / "make_fixtures.py"), "--large", str(directory),
                    *names], check=True, timeout=300)


def enable_apply(s, n):
    """A change of the message text enables Apply (and Apply stores it)."""
    s.set_text("TXTmessage", f"Message {n}")
    wait_until(lambda: s.control("CMDapply")["enabled"], 10, "CMDapply to enable")


def apply(s):
    """Apply, and the message it showed (answered), or None."""
    s.click("CMDapply")
    wait_until(lambda: s.window("msgbox") or not s.control("CMDapply")["enabled"], 60,
               "Apply to finish")
    text = None
    if s.window("msgbox"):
        text = s.msgbox()["text"]
        s.answer(IDOK)
        wait_until(lambda: not s.control("CMDapply")["enabled"], 10, "Apply to finish")
    return text


class PictureMemoryTest(harness.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = Path(tempfile.mkdtemp(prefix="holdrim2-memory-"))
        make_large(cls.work, "largest.bmp", "largest.png", "largest16.png", "many_frames.gif",
                   "swap_big.png",
                   "broken_idat.png", "short_lzw.gif")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, True)
        super().tearDownClass()

    def started(self, exe="win64"):
        s = self.session(exe=exe)
        start_expanded(s, PASSWORD)
        return s, Memory(program_pid(s))

    def load(self, s, memory, path, n):
        """Chooses and applies path; returns (message or None, peak rise,
        resident rise), both against the resident set just before Apply."""
        choose_file(s, path)
        before = memory.reset_peak()
        message = apply(s)
        rises = memory.peak() - before, memory.resident() - before
        print(f"{s.exe.parent.name} {Path(path).name}: {'refused' if message else 'loaded'}, peak "
              f"+{rises[0] / MIB:.1f} MiB, resident +{rises[1] / MIB:.1f} MiB", flush=True)
        return (message, *rises)

    def test_largest_allowed_pictures_and_an_animation_stay_within_the_budget(self):
        s, memory = self.started()
        # Decoded bytes: the decoder of 16-bit samples keeps 6 a pixel.
        for n, (name, decoded) in enumerate((("largest.png", LARGEST), ("largest.bmp", LARGEST),
                                             ("largest16.png", 6688 * 6688 * 6),
                                             ("many_frames.gif", 4096 * 4096 * 4))):
            with self.subTest(picture=name):
                message, peak, resident = self.load(s, memory, self.work / name, n)
                self.assertIsNone(message)
                self.assertLessEqual(peak, PEAK_RATIO * decoded + SLACK)
                # The lock screen keeps the decoded picture; the file's bytes
                # and the decoder's are gone (the earlier picture too, when
                # this one is no larger).
                self.assertLessEqual(resident, decoded + SLACK)
        locked = lock_by_click(s)
        self.assertEqual(locked["PIClock"]["rect"][2] - locked["PIClock"]["rect"][0], 4096)
        unlock_at_first_try(s, PASSWORD)

    def check_refusals_then_largest(self, exe):
        s, memory = self.started(exe)
        choose_file(s, GOOD / "bmp24.bmp")
        self.assertIsNone(apply(s))
        refused = [self.work / "swap_big.png", self.work / "short_lzw.gif",
                   self.work / "broken_idat.png"]
        refused += [PICTURES / "broken" / n for n in ("over_budget.png", "over_budget.bmp",
                                                      "gif_huge_frame.gif")]
        start = memory.resident()
        for n, path in enumerate(refused * 2):
            with self.subTest(picture=path.name, round=n // len(refused)):
                message, _, resident = self.load(s, memory, path, n)
                self.assertEqual(message, LOAD_ERROR)
                self.assertLessEqual(resident, 8 * MIB)
        self.assertLessEqual(memory.resident() - start, 8 * MIB, "after every refusal")
        # The address space still holds the largest picture.
        message, _, _ = self.load(s, memory, self.work / "largest.png", 99)
        self.assertIsNone(message)

    def test_refused_pictures_leave_the_memory_as_it_was(self):
        self.check_refusals_then_largest("win64")

    def test_refused_pictures_leave_room_for_the_largest_in_the_32_bit_program(self):
        self.check_refusals_then_largest("win32")

    def test_file_swapped_while_applying_is_never_decoded_unchecked(self):
        s, memory = self.started()
        small, big = (GOOD / "rgb.png").read_bytes(), (self.work / "swap_big.png").read_bytes()
        picture = s.dir / "swapped.png"
        picture.write_bytes(small)
        choose_file(s, picture)
        stop = threading.Event()
        swaps = [0]

        def swap():
            # Replaced whole by a rename, or rewritten in place, in turn.
            while not stop.is_set():
                for data in (big, small):
                    if swaps[0] % 2:
                        staged = picture.with_suffix(".new")
                        staged.write_bytes(data)
                        os.replace(staged, picture)
                    else:
                        with open(picture, "r+b") as f:
                            f.write(data)
                            f.truncate()
                    swaps[0] += 1
                    stop.wait(0.003)  # each content stays a moment

        swapper = threading.Thread(target=swap, daemon=True)
        before = memory.reset_peak()
        swapper.start()
        outcomes = set()
        try:
            for n in range(30):
                enable_apply(s, n)
                message = apply(s)
                self.assertIn(message, (None, LOAD_ERROR))
                outcomes.add("refused" if message else "loaded")
                self.assertTrue(s.alive())
        finally:
            stop.set()
            swapper.join(10)
        peak = memory.peak() - before
        print(f"swapped {swaps[0]} times, {sorted(outcomes)}, peak +{peak / MIB:.1f} MiB",
              flush=True)
        # The huge picture would take over a gigabyte decoded; the small one
        # and the message box take a few MiB.
        self.assertLessEqual(peak, 32 * MIB)


def windows_path(path):
    """The path as a Windows program under Wine names it (Wine's drive Z: is
    the Unix root)."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class PictureCheckProgramTest(harness.E2ETestCase):
    def test_picture_loading_on_every_fixture_in_both_builds(self):
        """picture_check.exe loads every good fixture with the program's own
        picture loading and checks its size and colours, and sees every broken
        one refused."""
        s = self.session()
        for build in (harness.WIN64_DIR, harness.WIN32_DIR):
            with self.subTest(build=build.name):
                result = subprocess.run(
                    harness.wine_command(build / "picture_check.exe", windows_path(GOOD),
                                         windows_path(BROKEN)),
                    env=s.env, cwd=str(s.dir), capture_output=True, text=True, timeout=180)
                failed = [line for line in result.stdout.splitlines()
                          if not line.startswith("PASS")]
                self.assertEqual(result.returncode, 0, "\n".join(failed) or result.stderr)
                self.assertEqual(failed, ["0 failure(s)"])


if __name__ == "__main__":
    harness.main()
