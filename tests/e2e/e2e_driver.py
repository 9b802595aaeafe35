"""The driver protocol: hr2drive.exe (tests/e2e/driver/driver.cpp), served or
run once, and the session's methods that ask it about and act on the program's
windows."""

import json
import re
import select
import subprocess
import sys
import threading
import time

from e2e_common import DRIVER, IDOK, MSGBOX_CLASS, OPEN_TITLE, HarnessError, _end_process, \
    read_line, wait_until
from e2e_prefix import _windows_path
from e2e_procs import wine_command


def _escape_field(text):
    return (str(text).replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


class _ServedDriver:
    """hr2drive.exe serve: one command line in, one JSON line out."""

    def __init__(self, env, log=None):
        """log: a file that gets what Wine writes on the driver's standard
        error (kept with a failure's record)."""
        err = open(log, "wb") if log else subprocess.DEVNULL
        try:
            self.proc = subprocess.Popen(wine_command(DRIVER, "serve"), env=env,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=err)
        finally:
            if log:
                err.close()
        self._buffer = b""
        self._lock = threading.Lock()

    def call(self, fields, timeout):
        with self._lock:
            line = "\t".join(_escape_field(f) for f in fields) + "\n"
            try:
                self.proc.stdin.write(line.encode("utf-8"))
                self.proc.stdin.flush()
            except BrokenPipeError:
                raise HarnessError("the driver has ended") from None
            return self._read_line(timeout, fields)

    def _read_line(self, timeout, fields):
        # Every answer is one JSON object on a line; a line that is none is
        # not the driver's (Wine's own output on the same handle) and is
        # passed over, shown on standard error for whoever reads the log.
        deadline = time.monotonic() + timeout
        while True:
            line, self._buffer = read_line(
                self.proc.stdout.fileno(), max(deadline - time.monotonic(), 0),
                f"the driver did not answer {fields[0]!r} in {timeout} s",
                "the driver has ended", self._buffer)
            if line.lstrip().startswith(b"{"):
                return json.loads(line.decode("utf-8"))
            print(f"not the driver's answer to {fields[0]!r}: {line!r}", file=sys.stderr)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.close()
                self.proc.wait(5)
            except (BrokenPipeError, subprocess.TimeoutExpired, OSError):
                pass
        _end_process(self.proc)
        for stream in (self.proc.stdin, self.proc.stdout):
            try:
                stream.close()
            except OSError:
                pass


class DriverCommands:
    """A session's commands to the driver. Needs self.env, self.dir,
    self._driver (a _ServedDriver) and self._listeners (a list of Popen)."""

    def drive(self, cmd, *args, check=True, timeout=30):
        answer = self._driver.call([cmd, *args], timeout)
        if check and not answer.get("ok"):
            raise HarnessError(f"driver {cmd} {' '.join(map(str, args))}: {answer.get('error')}")
        return answer

    def drive_fresh(self, cmd, *args, check=True, timeout=30):
        run = subprocess.run(wine_command(DRIVER, cmd, *args), env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        # The answer is the one line that is a JSON object, as on the served
        # driver's pipe; any other line is Wine's own output (seen once under
        # load) and is shown on standard error.
        lines = run.stdout.decode("utf-8", "replace").splitlines()
        answers = [line for line in lines if line.lstrip().startswith("{")]
        for line in lines:
            if line.strip() and line not in answers:
                print(f"not the driver's answer to {cmd!r}: {line!r}", file=sys.stderr)
        if not answers:
            said = run.stderr.decode("utf-8", "replace").strip()[-1500:]
            raise HarnessError(f"driver {cmd}: no answer (exit code {run.returncode})"
                               + (f"; Wine said: {said}" if said else ""))
        answer = json.loads(answers[-1])
        if check and not answer.get("ok"):
            raise HarnessError(f"driver {cmd}: {answer.get('error')}")
        return answer

    def spi_get(self):
        # Wine caches the value per process: only a fresh process sees the
        # program's changes.
        return self.drive_fresh("spi_get")["value"]

    def spi_set(self, value):
        self.drive_fresh("spi_set", 1 if value else 0)

    def listen(self, name="listener", refuse=False):
        """Starts hr2drive.exe's listener, a top-level window of its own that
        logs each WM_QUERYENDSESSION and WM_ENDSESSION (with wParam and lParam)
        it receives; returns the log's path. With refuse it answers
        WM_QUERYENDSESSION with FALSE. It ends with the session (or with the
        Wine session: a log-off ends every process of the prefix)."""
        return self._start_helper("listen", name, ["refuse"] if refuse else [])

    def keylog(self, name="keylog"):
        """Starts hr2drive.exe's key logger, a low-level keyboard hook that
        logs each key event it sees; returns the log's path."""
        return self._start_helper("keylog", name, [])

    def _start_helper(self, mode, name, extra):
        log = self.dir / f"{name}.log"
        proc = subprocess.Popen(wine_command(DRIVER, mode, _windows_path(log), *extra),
                                env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        self._listeners.append(proc)
        ready, _, _ = select.select([proc.stdout], [], [], 30)
        if not ready or not proc.stdout.readline().startswith(b'{"ok":true'):
            raise HarnessError(f"the driver's {mode} did not start")
        return log

    def windows(self, all=False):
        return self.drive("windows", *(["all"] if all else []))["windows"]

    def window(self, target, visible=None):
        """FRMmain ("main"), FRMlock ("lock"), the message box ("msgbox") or a
        control of FRMmain; None when it does not exist or has not the asked
        visibility."""
        if target in ("main", "lock"):
            answer = self.drive(target, check=False)
            if not answer.get("ok"):
                return None
        elif target == "msgbox":
            boxes = [w for w in self.windows() if w["class"] == MSGBOX_CLASS]
            if not boxes:
                return None
            answer = boxes[0]
        else:
            answer = self.controls().get(target) if self.window("main") else None
            if answer is None:
                return None
        if visible is not None and answer["visible"] != visible:
            return None
        return answer

    def main(self):
        return self.drive("main")

    def controls(self):
        answer = self.drive("controls")
        result = {c["name"] or c["hwnd"]: c for c in answer["controls"]}
        result["__main__"] = answer
        return result

    def control(self, name):
        controls = self.controls()
        if name not in controls:
            raise HarnessError(f"FRMmain has no control {name}")
        return controls[name]

    def text(self, name):
        return self.drive("gettext", name)["text"]

    def set_text(self, name, text):
        self.drive("settext", name, text)

    def click(self, name, force=False):
        """BM_CLICK, posted. Refused (a failure) for a disabled or hidden
        control, which Wine's buttons would obey but no user can reach, unless
        force=True. For what the mouse can reach, use mouse_click()."""
        self.drive("click", name, *(["force"] if force else []))

    def centre(self, name):
        """The screen position of a control's centre, for mouse_click()."""
        l, t, r, b = self.control(name)["rect"]
        return (l + r) // 2, (t + b) // 2

    def focus(self):
        return self.drive("focus")["focus"]

    def set_focus(self, name):
        self.drive("setfocus", name)

    def msgbox(self, timeout=10):
        return self.drive("msgbox", int(timeout * 1000), timeout=timeout + 10)

    def answer(self, button_id, timeout=10):
        box = self.drive("answer", button_id, int(timeout * 1000), timeout=timeout + 10)
        wait_until(lambda: not any(w["hwnd"] == box["hwnd"] for w in self.windows()),
                   timeout, "the message box to close")

    def children(self, target):
        """Every descendant window of target (a handle such as "0x1234"), with
        its id, class, text and rect."""
        return self.drive("children", target)["children"]

    def dialog(self, title, timeout=20):
        """Waits for a visible dialog (class #32770) with this title."""
        return wait_until(lambda: next((w for w in self.windows() if w["class"] == MSGBOX_CLASS
                                        and w["title"] == title), None),
                          timeout, f"the dialog {title!r}")

    def _dialog_child(self, dialog, control_id, cls):
        for child in self.children(dialog["hwnd"]):
            if child["id"] == control_id and child["class"] == cls:
                return child
        raise HarnessError(f"{dialog['title']!r} has no {cls} {control_id}")

    def choose_file(self, path, title=OPEN_TITLE, timeout=20):
        """Answers the program's open-file chooser (already opened, by CMDbmp
        say) as a person would: the file's Windows path into "File name:"
        (a Linux path is turned into a Z: path), then Open."""
        box = self.dialog(title, timeout)
        name = path if re.match(r"^[A-Za-z]:", str(path)) else _windows_path(path)
        self.drive("settext", self._dialog_child(box, 0x47C, "Edit")["hwnd"], name)
        self.answer(IDOK, timeout)

    def choose_colour(self, rgb, timeout=20):
        """Answers the program's colour chooser (already opened, by CMDcolor
        say): Define Custom Colors, the Red, Green and Blue boxes, then OK."""
        box = self.dialog("Color", timeout)
        self.drive("click", self._dialog_child(box, 0x2CF, "Button")["hwnd"])
        wait_until(lambda: self._dialog_child(box, 0x2C2, "Edit")["visible"], 5,
                   "the custom colour boxes to show")
        for control_id, value in zip((0x2C2, 0x2C3, 0x2C4), rgb):
            edit = self._dialog_child(box, control_id, "Edit")
            self.drive("settext", edit["hwnd"], str(value))
            wait_until(lambda: self.drive("gettext", edit["hwnd"])["text"] == str(value), 5,
                       "the colour chooser to take the value")
        self.answer(IDOK, timeout)

    def monitors(self):
        return self.drive("monitors")["monitors"]

    def flush(self):
        self.drive("flush")

    def settle(self):
        """Returns once the program's thread has handled what was sent or
        posted to it, or clicked on it, before: the barrier for a wait that
        something does not happen. A sent WM_NULL (flush) returns once the
        thread is back in a message loop, its own or a box's, with whatever
        handler ran when it came finished; but a sent message is taken before
        the posted and input ones that wait, so the first only sees the thread
        running, and the second comes after what waited in its queue (the
        thread, running, takes that first). Keys go through Wine's desktop and
        the program's keyboard hook first: keys_handled() is their barrier."""
        self.flush()
        self.flush()

    def keys_handled(self, box="TXTpwd1"):
        """Returns once every key typed before has been handled. A marker key
        typed into `box` (an edit box of the program that has the focus,
        caret moved to its end) goes the same way as those keys, through the X
        server, Wine's desktop, the program's keyboard hook and its window's
        queue, after them; its letter in the box says they have been handled,
        and it is taken out again. A key before it that opened a message box
        sends the marker there instead: the wait for it fails."""
        before = self.text(box)
        # No caption of the program has q as its access key.
        self.xdotool("key", "--delay", 20, "End", "q")
        wait_until(lambda: self.text(box) == before + "q", 10,
                   f"a key typed after the others to reach {box}")
        self.xdotool("key", "BackSpace")
        wait_until(lambda: self.text(box) == before, 10, f"the marker key out of {box} again")
        self.settle()
