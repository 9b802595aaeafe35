"""What every part of the end-to-end harness shares: where things are, the
program's window classes and message-box answers, the harness's error, bounded
waits and reads, and ending a child process. Test files reach all of it as harness.X."""

import os
import select
import subprocess
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = SOURCE_DIR / "build"
WIN64_DIR = Path(os.environ.get("HOLDRIM2_WIN64_DIR", BUILD_DIR / "win64")).resolve()
WIN32_DIR = Path(os.environ.get("HOLDRIM2_WIN32_DIR", BUILD_DIR / "win32")).resolve()
DRIVER = Path(os.environ.get("HOLDRIM2_DRIVER", WIN64_DIR / "hr2drive.exe")).resolve()
E2E_DIR = Path(os.environ.get("HOLDRIM2_E2E_DIR", BUILD_DIR / "e2e")).resolve()
TEMPLATE_PREFIX = E2E_DIR / "prefix-template"
SESSIONS_DIR = E2E_DIR / "sessions"
ARTIFACTS_DIR = E2E_DIR / "artifacts"

SCREEN_SIZE = (1024, 768)
# The two monitors of Session(two_monitors=True): Xephyr's screens, which
# Xinerama puts side by side from the left, the first one primary.
TWO_MONITORS = ((800, 480), (640, 480))
SKIP_EXIT_CODE = 77

MAIN_CLASS = "Holdrim2.FRMmain"
MAIN_CAPTION = "Holdrim2 Windoze 95 System Lock."  # also the name of its X window
LOCK_CLASS = "Holdrim2.FRMlock"
COVER_CLASS = "Holdrim2.Cover"
MSGBOX_CLASS = "#32770"
IDOK, IDYES, IDNO = 1, 6, 7
OPEN_TITLE = "Holdrim 2 Graphic Properties."  # the program's open-file chooser


class HarnessError(AssertionError):
    """A bounded wait ran out, or the driver or a tool failed."""


def shown_version():
    """The version the program shows and its package is named after, as the
    build has it from project() in CMakeLists.txt (major.minor.revision)."""
    return (WIN64_DIR / "version.txt").read_text(encoding="ascii").strip()


def twips_to_px(twips, dpi):
    return twips * dpi / 1440.0


def wait_until(pred, timeout, what, interval=0.1):
    """Polls pred() until it returns something truthy; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = pred()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def read_line(fd, timeout, late, ended, buffer=b""):
    """The first whole line on the pipe fd, read for at most timeout seconds
    on top of what buffer already holds: (the line without its newline, what
    came after it). HarnessError(late) when no line comes in time,
    HarnessError(ended) when the writer closes the pipe first."""
    deadline = time.monotonic() + timeout
    while b"\n" not in buffer:
        ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
        if not ready:
            raise HarnessError(late)
        chunk = os.read(fd, 65536)
        if not chunk:
            raise HarnessError(ended)
        buffer += chunk
    line, rest = buffer.split(b"\n", 1)
    return line, rest


def _end_process(proc, timeout=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout)

