"""Gestures and measures that several end-to-end test files share: the main
window's two heights at 96 DPI, folding the options panel out, typing into a
text box as a person would, locking and unlocking, choosing a picture, and
the Unix process that runs the program."""

from pathlib import Path

import harness
import layout
from harness import IDOK, wait_until
from texts import NO_ATTEMPTS

EXPANDED = round(harness.twips_to_px(layout.EXPANDED_HEIGHT, 96))
COLLAPSED = round(harness.twips_to_px(layout.COLLAPSED_HEIGHT, 96))
PICTURES = harness.SOURCE_DIR / "tests" / "fixtures" / "pictures"
GOOD, BROKEN = PICTURES / "good", PICTURES / "broken"


def centre(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


def rect_height(rect):
    return rect[3] - rect[1]


def height(s):
    """FRMmain's outer height in pixels."""
    return rect_height(s.main()["rect"])


def expand(s):
    s.click("CMDoptions")
    wait_until(lambda: abs(height(s) - EXPANDED) <= 1, 5, "the options panel to open")


def start_expanded(s, password):
    s.launch(password)
    s.accept_notice()
    expand(s)


def choose_file(s, path):
    s.click("CMDbmp")
    s.choose_file(path)


def type_into(s, name, text):
    """Clicks into the box, empties it with keys and types text."""
    s.mouse_click(*centre(s.control(name)["rect"]))
    wait_until(lambda: s.focus() == name, 5, f"the focus in {name}")
    s.key("End", "shift+Home", "BackSpace")
    if text:
        s.type_text(text)
    wait_until(lambda: s.text(name) == text, 5, f"{name} to hold {text!r}")


def program_pid(session):
    """The Unix pid of the process running holdrim2.exe in this session's
    prefix (`wine prog.exe` may run it as a process of its own)."""
    prefix = f"WINEPREFIX={session.env['WINEPREFIX']}".encode()
    name = session.exe.name.encode()
    for proc in Path("/proc").iterdir():
        if not proc.name.isdigit():
            continue
        try:
            cmdline = (proc / "cmdline").read_bytes()
            if name not in cmdline or b"start.exe" in cmdline:
                continue
            if prefix in (proc / "environ").read_bytes().split(b"\0"):
                return int(proc.name)
        except OSError:
            continue
    raise harness.HarnessError(f"no process runs {session.exe.name}")


# The wait in seconds after the n-th wrong password in a row (n = 1, 2...),
# the last entry for every later one: the first five are answered at once,
# from the sixth on each one comes 1, 2, 4, 8, 16 and then 30 s after the
# one before.
WAIT_AFTER_WRONG = (0, 0, 0, 0, 1, 2, 4, 8, 16, 30)


def most_checked_within(seconds):
    """How many wrong passwords the program can check within the first
    `seconds` of guessing, however fast they come."""
    checked, at = 0, 0
    while at < seconds:
        checked += 1
        at += WAIT_AFTER_WRONG[min(checked, len(WAIT_AFTER_WRONG)) - 1]
    return checked


def bring_prompt(s, x=40, y=40):
    """A mouse move over the cover brings the prompt, the focus in its box."""
    s.mouse_over(x, y)
    wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
    wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in the prompt's box")


def lock_by_click(s):
    """Lock pressed with the mouse: the cover shows and FRMmain hides.
    Returns the cover as the driver describes it."""
    s.click("CMDlock")
    wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
    wait_until(lambda: s.window("main", visible=False), 10, "FRMmain to hide")
    return s.drive("lock")


def lock_by_keys(s):
    """Lock pressed with its access key (Alt+L, to the X window under the
    pointer): the cover shows and FRMmain hides. Returns the cover's window
    as the session lists it."""
    s.key("alt+l")
    lock = wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
    wait_until(lambda: s.window("main", visible=False), 10, "FRMmain to hide")
    return lock


def unlock_with(s, password):
    """The prompt called up by the mouse, the password set into its box and
    Unlock pressed; the attempts report answered, the cover gone."""
    s.mouse_over(50, 50)
    wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
    s.set_text("TXTpwd1", password)
    s.click("CMDunlocksys")
    s.msgbox(10)
    s.answer(IDOK)
    wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")


def unlock_at_first_try(s, password):
    """A click on the cover (on its picture too) calls up the prompt, which
    comes up well away from that corner; the password opens with no wrong
    attempt before it."""
    s.mouse_click(900, 700)
    wait_until(lambda: s.window("main", visible=True), 10, "FRMmain to come forward")
    s.set_text("TXTpwd1", password)
    s.click("CMDunlocksys")
    box = s.msgbox(10)
    assert box["text"] == NO_ATTEMPTS, box["text"]
    s.answer(IDOK)
    wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
