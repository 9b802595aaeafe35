"""End-to-end harness for Holdrim2: holdrim2.exe under Wine, in a private X server.

Each Session has its own X display (Xvfb, 1024x768x24, or Xephyr inside Xvfb for
two monitors), its own copy of a template Wine prefix and so its own wineserver;
sessions run side by side. The template prefix is made once per test run
(``python3 harness.py make-prefix``, the ctest fixture e2e_prefix).

Writing a test file (tests/e2e/test_*.py, registered with ctest automatically):

    import harness

    class LockTest(harness.E2ETestCase):
        def test_something(self):
            s = self.session()                    # started; stopped after the test
            s.launch("my", "secret")              # wine holdrim2.exe my secret
            s.accept_notice()                     # Yes on the start-up notice
            s.click("CMDlock")
            harness.wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock")
            ...

    if __name__ == "__main__":
        harness.main()

E2ETestCase
    session(**options) -> Session, started now, stopped when the test ends.
    class_session(**options) (classmethod, for setUpClass) -> Session shared by
        the class's tests, stopped after them.
    When a test fails, a screenshot of every session it used is saved to
    build/e2e/artifacts/<test id>[-<session>].png before the sessions stop.

Session(name, exe="win64"|"win32"|path, dpi=None, two_monitors=False, template=None,
        screen=(1024, 768), registry=())
    start() / stop(); also a context manager. stop() ends the program, the
    drivers and the wineserver, the X servers (all by pid or by the session's
    own prefix) and removes the prefix copy.
    dpi: LogPixels for the prefix (e.g. 144), set before the wineserver starts.
    screen: (width, height) of the X screen and Wine's desktop, 1024x768 unless
        given.
    registry: (key under HKCU, name, str or int value) triples written into the
        prefix before the wineserver starts.
    two_monitors: Xephyr with screens 800x480 and 640x480 side by side
        (+xinerama), UseXRandR=N and no virtual desktop; otherwise Wine's
        virtual desktop of 1024x768 at 0,0 of the X screen, so Windows screen
        coordinates are X coordinates.
    Program
        launch(*args, exe=None, debug=None, stderr=None)
                                  starts ``wine holdrim2.exe args...``; Wine joins
                                  the arguments with spaces (one argument holding
                                  spaces arrives quoted). debug: WINEDEBUG for the
                                  program (e.g. "+relay"); stderr: a path that
                                  gets its standard error. Returns the Popen.
        pid, alive(), wait_exit(timeout) -> exit code (fails on timeout)
        accept_notice(timeout) -> the notice's description; answers Yes and waits
                                  until FRMmain is visible
    Driver (hr2drive.exe; see tests/e2e/driver/driver.cpp for every command)
        drive(cmd, *args) -> dict  through a long-lived driver process; fails the
                                   test on an error answer (check=False returns it)
        drive_fresh(cmd, *args)    through a new driver process
        spi_get() -> 0/1           SPI_GETSCREENSAVERRUNNING, from a fresh process
        spi_set(0/1)
        listen(name, refuse=False) -> log path: a window of the driver's that
                                   logs the session-end messages it gets (log-off
                                   tests); refuse: it answers WM_QUERYENDSESSION
                                   with FALSE, which cancels a log-off
        keylog(name) -> log path: a low-level keyboard hook of the driver's
                                   that logs "down 0x09" / "up 0x09" for every key
                                   it sees; start it before the program locks
        windows(all=False), window(target, visible=None) -> dict or None
        main() -> FRMmain;  controls() -> {name: control}, plus "__main__"
        control(name), centre(name) -> (x, y) on screen, text(name),
        set_text(name, text), click(name, force=False) (refuses a disabled or
        hidden control, as a user could not press it), focus(),
        set_focus(name), msgbox(timeout) -> {title, text, buttons, icon, ...},
        answer(button_id, timeout), monitors(), system_dpi(), flush()
        children(hwnd), dialog(title, timeout) -> the visible #32770 so titled
        choose_file(path), choose_colour((r, g, b)): answer the open-file or
                                   colour chooser the program has opened, through
                                   its own controls, then OK
    Input (xdotool on the session's display)
        xdotool(*args), mouse_move(x, y), mouse_click(x, y, button=1),
        key(*keys) e.g. key("Tab"), key("alt+o"); type_text(text);
        point_at_desktop(x, y): with no window manager keys go to the X window
        under the pointer, so run this before key() and type_text(). With
        two_monitors there is no Wine desktop: point at the program's window.
    Screen
        screenshot(path=None) -> Screenshot (flushes the program's painting
        first); Screenshot.pixel(x, y) -> (r, g, b); save_png(path, crop=rect)
        Screenshot.count_unlike(colour, rect=None, step=1) -> pixels not that colour
        pixel(x, y) -> (r, g, b) from a fresh screenshot
        save_artifact(name, crop=None) -> path under build/e2e/artifacts/

Helpers
    wait_until(pred, timeout, what, interval=0.1) -> the first truthy pred();
        raises HarnessError (an AssertionError, so it counts as a failure).
    twips_to_px(twips, dpi) -> float
    CONTROL_NAMES: the controls' names in holdrim::Control order.

Paths come from the environment (ctest sets them; defaults under the source
tree's build/): HOLDRIM2_WIN64_DIR, HOLDRIM2_WIN32_DIR, HOLDRIM2_DRIVER,
HOLDRIM2_E2E_DIR (prefix template, sessions, artifacts). HOLDRIM2_E2E_REQUIRE=1
turns a missing program, driver or tool into a failure instead of a skip.
"""

import functools
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import types
import unittest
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
SKIP_EXIT_CODE = 77

CONTROL_NAMES = [
    "IMGspider", "LBLtitle", "IMGLogo", "LBLpwd1", "TXTpwd1", "CMDtest", "LBLpwd2",
    "TXTpwd2", "CMDset", "CMDlock", "CMDunlocksys", "CMDoptions", "CMDabout", "CMDexit",
    "LBLme", "FRAmessage", "CHKmessage", "TXTmessage", "FRAbg", "LBLgfx", "CMDcolor",
    "PICcolor", "CMDbmp", "FRAsystem", "LBLtime", "OPTlogoff", "Slider1", "OPTreboot",
    "OPTnone", "CMDlogoff", "CMDreboot", "FRActrl", "LBLd", "CMDd", "CMDe", "CMDok",
    "CMDcancel", "CMDapply",
]

MAIN_CLASS = "Holdrim2.FRMmain"
LOCK_CLASS = "Holdrim2.FRMlock"
COVER_CLASS = "Holdrim2.Cover"
MSGBOX_CLASS = "#32770"
IDOK, IDYES, IDNO = 1, 6, 7
OPEN_TITLE = "Holdrim 2 Graphic Properties."  # the program's open-file chooser


class HarnessError(AssertionError):
    """A bounded wait ran out, or the driver or a tool failed."""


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


def _wine_env(prefix, display):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": str(prefix),
        "DISPLAY": display,
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    env.pop("WAYLAND_DISPLAY", None)
    return env


def _windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


# --- registry files -----------------------------------------------------------
# Values the sessions change are written into the copied prefix's user.reg
# before its wineserver starts, which saves a Wine start per value.

def _reg_section(key):
    return "[" + key.replace("\\", "\\\\") + "]"


def _reg_edit(prefix, key, name, value):
    """Sets (value str or int) or deletes (value None) a value in user.reg."""
    path = Path(prefix) / "user.reg"
    lines = path.read_text(encoding="utf-8").split("\n")
    header = _reg_section(key).lower()
    if isinstance(value, int):
        entry = f'"{name}"=dword:{value:08x}'
    elif value is not None:
        entry = '"%s"="%s"' % (name, value.replace("\\", "\\\\").replace('"', '\\"'))
    start = next((i for i, line in enumerate(lines)
                  if line.lower().startswith(header + " ") or line.lower() == header), None)
    if start is None:
        if value is not None:
            lines += [f"{_reg_section(key)} {int(time.time())}", entry, ""]
    else:
        end = start + 1
        while end < len(lines) and not lines[end].startswith("["):
            end += 1
        prefix_text = f'"{name}"='.lower()
        body = [line for line in lines[start + 1:end] if not line.lower().startswith(prefix_text)]
        if value is not None:
            insert_at = 1 if body and body[0].startswith("#time=") else 0
            body.insert(insert_at, entry)
        lines[start + 1:end] = body
    path.write_text("\n".join(lines), encoding="utf-8")


# --- the template prefix ---------------------------------------------------------

def make_template_prefix(target=TEMPLATE_PREFIX):
    """Creates the template prefix: wineboot, then the virtual desktop."""
    target = Path(target).resolve()  # Wine wants an absolute WINEPREFIX
    target.parent.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="prefix-new-", dir=target.parent))
    env = _wine_env(work, "")
    env.pop("DISPLAY")
    try:
        subprocess.run(["wineboot", "-i"], env=env, check=True, timeout=240,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=120)
        # Wine's virtual desktop stands in for a window manager: without one,
        # Wine waits about 2 s whenever a top-level window hides.
        _reg_edit(work, r"Software\Wine\Explorer", "Desktop", "Default")
        _reg_edit(work, r"Software\Wine\Explorer\Desktops", "Default",
                  "%dx%d" % SCREEN_SIZE)
        # Wine's stand-ins for the Windows fonts (Debian's fonts-wine) go into
        # the prefix's Fonts folder, where this Wine finds them: without them
        # MS Sans Serif and Tahoma fall back to a much wider face and the
        # program's texts overflow their boxes.
        fonts = Path("/usr/share/wine/fonts")
        if fonts.is_dir():
            into = work / "drive_c" / "windows" / "Fonts"
            into.mkdir(parents=True, exist_ok=True)
            for font in fonts.iterdir():
                if font.suffix.lower() in (".ttf", ".fon"):
                    shutil.copy(font, into)
        # Swapped in by renames: a session of another run may be copying the
        # old one right now.
        old = None
        if target.exists():
            old = Path(tempfile.mkdtemp(prefix="prefix-old-", dir=target.parent))
            target.rename(old / "prefix")
        work.rename(target)
        if old:
            shutil.rmtree(old, ignore_errors=True)
    finally:
        if work.exists():
            subprocess.run(["wineserver", "-k"], env=env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.rmtree(work, ignore_errors=True)


def _copy_prefix(template, target):
    """A private prefix: drive_c hard-linked (Wine only reads the DLLs there),
    registry files copied, since the wineserver rewrites them."""
    subprocess.run(["cp", "-al", str(template), str(target)], check=True)
    for name in ("system.reg", "user.reg", "userdef.reg", ".update-timestamp"):
        path = Path(target) / name
        if path.exists():
            path.unlink()
            shutil.copy2(Path(template) / name, path)


# --- X servers -----------------------------------------------------------------

def _start_x_server(argv, env=None):
    """Starts an X server that picks a free display itself (-displayfd)."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(argv + ["-displayfd", str(write_fd)], pass_fds=(write_fd,),
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(write_fd)
    number = b""
    deadline = time.monotonic() + 20
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_fd], [], [], max(left, 0))
            if not ready:
                raise HarnessError(f"{argv[0]} did not report its display in 20 s")
            chunk = os.read(read_fd, 64)
            if not chunk:
                raise HarnessError(f"{argv[0]} ended before it reported its display")
            number += chunk
    except BaseException:
        _end_process(proc)
        raise
    finally:
        os.close(read_fd)
    return proc, ":" + number.decode().strip()


def _end_process(proc, timeout=5):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(timeout)


# --- screenshots -----------------------------------------------------------------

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


# --- the driver ----------------------------------------------------------------

def _escape_field(text):
    return (str(text).replace("\\", "\\\\").replace("\t", "\\t")
            .replace("\n", "\\n").replace("\r", "\\r"))


class _ServedDriver:
    """hr2drive.exe serve: one command line in, one JSON line out."""

    def __init__(self, env):
        self.proc = subprocess.Popen(["wine", str(DRIVER), "serve"], env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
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
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while b"\n" not in self._buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([fd], [], [], max(left, 0))
            if not ready:
                raise HarnessError(f"the driver did not answer {fields[0]!r} in {timeout} s")
            chunk = os.read(fd, 65536)
            if not chunk:
                raise HarnessError("the driver has ended")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line.decode("utf-8"))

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


# --- the session -------------------------------------------------------------------

_live_sessions = set()


def _stop_live_sessions_and_exit(signum, frame):
    for session in list(_live_sessions):
        try:
            session.stop()
        except Exception as e:
            print(f"harness: stopping a session after signal {signum}: {e!r}", file=sys.stderr)
    os._exit(128 + signum)


for _signal in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_signal, _stop_live_sessions_and_exit)


def _pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    return True


def _clean_stale_sessions():
    """Removes what sessions of killed harness processes left behind: their X
    servers (by the pids they recorded), their wineserver and prefix copy."""
    if not SESSIONS_DIR.is_dir():
        return
    for entry in SESSIONS_DIR.iterdir():
        try:
            owner = int((entry / "owner").read_text())
        except (OSError, ValueError):
            owner = None
            try:
                if time.time() - entry.stat().st_mtime < 3600:
                    continue  # just being made
            except OSError:
                continue  # removed meanwhile by the session that ended
        if owner is not None and _pid_alive(owner):
            continue
        try:
            pids = [int(p) for p in (entry / "servers").read_text().split()]
        except (OSError, ValueError):
            pids = []
        for pid in pids:
            try:
                cmdline = Path(f"/proc/{pid}/cmdline").read_bytes().split(b"\0")[0]
            except OSError:
                continue
            if os.path.basename(cmdline) in (b"Xvfb", b"Xephyr"):
                try:
                    os.kill(pid, signal.SIGTERM)
                except OSError:
                    pass
        if (entry / "prefix").is_dir():
            subprocess.run(["wineserver", "-k"], env=_wine_env(entry / "prefix", ""),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        shutil.rmtree(entry, ignore_errors=True)


class Session:
    _counter = 0

    def __init__(self, name="session", exe="win64", dpi=None, two_monitors=False,
                 template=None, screen=SCREEN_SIZE, registry=()):
        self.screen = tuple(screen)
        self.registry = tuple(registry)
        self.template = Path(template).resolve() if template else TEMPLATE_PREFIX
        self.name = re.sub(r"[^A-Za-z0-9_.-]", "_", name)
        if exe == "win64":
            exe = WIN64_DIR / "holdrim2.exe"
        elif exe == "win32":
            exe = WIN32_DIR / "holdrim2.exe"
        self.exe = Path(exe)
        self.dpi = dpi
        self.two_monitors = two_monitors
        self.display = None
        self.dir = None
        self.prefix = None
        self.program = None
        self._x_servers = []
        self._driver = None
        self._listeners = []
        self._started = False

    # lifecycle
    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        if not self.template.is_dir():
            raise HarnessError(f"no template prefix at {self.template}: run "
                               "'python3 tests/e2e/harness.py make-prefix' (ctest's e2e_prefix)")
        self._started = True
        _live_sessions.add(self)
        SESSIONS_DIR.mkdir(parents=True, exist_ok=True)
        _clean_stale_sessions()
        Session._counter += 1
        self.dir = Path(tempfile.mkdtemp(
            prefix=f"{self.name}-{os.getpid()}-{Session._counter}-", dir=SESSIONS_DIR))
        (self.dir / "owner").write_text(str(os.getpid()))
        self.prefix = self.dir / "prefix"
        _copy_prefix(self.template, self.prefix)
        if self.dpi:
            _reg_edit(self.prefix, r"Control Panel\Desktop", "LogPixels", int(self.dpi))
        for key, name, value in self.registry:
            _reg_edit(self.prefix, key, name, value)
        if self.screen != SCREEN_SIZE and not self.two_monitors:
            _reg_edit(self.prefix, r"Software\Wine\Explorer\Desktops", "Default",
                      "%dx%d" % self.screen)
        if self.two_monitors:
            # The virtual desktop is one monitor; Xephyr's xinerama screens are
            # seen as two only without XRandR.
            _reg_edit(self.prefix, r"Software\Wine\Explorer", "Desktop", None)
            _reg_edit(self.prefix, r"Software\Wine\X11 Driver", "UseXRandR", "N")
            host, host_display = _start_x_server(
                ["Xvfb", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"])
            self._x_servers.append(host)
            (self.dir / "servers").write_text(str(host.pid))
            env = dict(os.environ, DISPLAY=host_display)
            nested, self.display = _start_x_server(
                ["Xephyr", "-screen", "800x480", "-screen", "640x480", "+xinerama",
                 "-nolisten", "tcp"], env=env)
            self._x_servers.append(nested)
        else:
            server, self.display = _start_x_server(
                ["Xvfb", "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp"])
            self._x_servers.append(server)
        (self.dir / "servers").write_text(" ".join(str(x.pid) for x in self._x_servers))
        self.env = _wine_env(self.prefix, self.display)
        self._driver = _ServedDriver(self.env)
        # The first answer also means the wineserver and the desktop are up.
        self.drive("dpi", timeout=60)

    def stop(self):
        if not self._started and not self._x_servers:
            return
        self._started = False
        _live_sessions.discard(self)
        for listener in self._listeners:
            _end_process(listener)
        self._listeners = []
        if self._driver:
            self._driver.stop()
            self._driver = None
        if self.program and self.program.poll() is None:
            self.program.kill()
        if self.prefix:
            subprocess.run(["wineserver", "-k"], env=_wine_env(self.prefix, self.display or ""),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            try:
                subprocess.run(["wineserver", "-w"], env=_wine_env(self.prefix, ""),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=15)
            except subprocess.TimeoutExpired:
                pass
        if self.program:
            try:
                self.program.wait(10)
            except subprocess.TimeoutExpired:
                pass
        for server in reversed(self._x_servers):
            _end_process(server)
        self._x_servers = []
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None

    # the program
    def launch(self, *args, exe=None, debug=None, stderr=None):
        if self.program and self.program.poll() is None:
            raise HarnessError("the program is already running")
        exe = Path(exe) if exe else self.exe
        if not exe.is_file():
            raise HarnessError(f"{exe} is missing: build it with scripts/build.sh")
        env = dict(self.env, WINEDEBUG=debug) if debug else self.env
        err = open(stderr, "wb") if stderr else subprocess.DEVNULL
        try:
            self.program = subprocess.Popen(["wine", str(exe), *args], env=env,
                                            cwd=str(self.dir), stdout=subprocess.DEVNULL,
                                            stderr=err)
        finally:
            if stderr:
                err.close()
        return self.program

    @property
    def pid(self):
        return self.program.pid if self.program else None

    def alive(self):
        return self.program is not None and self.program.poll() is None

    def wait_exit(self, timeout=10):
        wait_until(lambda: not self.alive(), timeout, "the program to end")
        return self.program.returncode

    def accept_notice(self, timeout=20):
        box = self.msgbox(timeout)
        self.answer(IDYES)
        wait_until(lambda: self.window("main", visible=True), timeout, "FRMmain to show")
        return box

    # the driver
    def drive(self, cmd, *args, check=True, timeout=30):
        answer = self._driver.call([cmd, *args], timeout)
        if check and not answer.get("ok"):
            raise HarnessError(f"driver {cmd} {' '.join(map(str, args))}: {answer.get('error')}")
        return answer

    def drive_fresh(self, cmd, *args, check=True, timeout=30):
        run = subprocess.run(["wine", str(DRIVER), cmd, *map(str, args)], env=self.env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=timeout)
        lines = run.stdout.decode("utf-8").strip().splitlines()
        if not lines:
            raise HarnessError(f"driver {cmd}: no answer (exit code {run.returncode})")
        answer = json.loads(lines[-1])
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
        proc = subprocess.Popen(["wine", str(DRIVER), mode, _windows_path(log), *extra],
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

    def system_dpi(self):
        return self.drive("dpi")["dpi"]

    def flush(self):
        self.drive("flush")

    # input
    def xdotool(self, *args):
        run = subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=self.display),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if run.returncode != 0:
            raise HarnessError(f"xdotool {' '.join(map(str, args))}: {run.stderr.decode().strip()}")
        return run.stdout.decode()

    def mouse_move(self, x, y):
        self.xdotool("mousemove", int(x), int(y))

    def mouse_click(self, x, y, button=1):
        self.xdotool("mousemove", int(x), int(y), "click", button)

    def point_at_desktop(self, x=None, y=None):
        """Moves the pointer over Wine's desktop (by default its bottom right
        corner), so that the X server gives it the keys."""
        if x is None:
            width, height = (1440, 480) if self.two_monitors else self.screen
            x, y = width - 1, height - 1
        self.mouse_move(x, y)

    def key(self, *keys, delay_ms=60):
        self.xdotool("key", "--delay", delay_ms, *keys)
        time.sleep(0.15)

    def type_text(self, text, delay_ms=40):
        self.xdotool("type", "--delay", delay_ms, text)
        time.sleep(0.15)

    # screen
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


# --- unittest -------------------------------------------------------------------

class E2ETestCase(unittest.TestCase):
    """Base class: sessions that stop on their own, screenshots on failure."""

    _class_sessions = []

    def __init__(self, method_name="runTest"):
        super().__init__(method_name)
        self._sessions = []
        method = getattr(self, method_name, None)
        if method is None:
            return

        @functools.wraps(method)
        def run_saving_screens(this, *args, **kwargs):
            try:
                return method(*args, **kwargs)
            except unittest.SkipTest:
                raise
            except BaseException:
                this._save_failure_screens()
                raise

        # Bound, like the method it wraps: unittest's loader tells test
        # methods from plain functions when a test is named on the command line.
        setattr(self, method_name, types.MethodType(run_saving_screens, self))

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls._class_sessions = []
        require_prerequisites()

    @classmethod
    def tearDownClass(cls):
        for session in cls._class_sessions:
            session.stop()
        cls._class_sessions = []
        super().tearDownClass()

    @classmethod
    def class_session(cls, **options):
        options.setdefault("name", cls.__name__)
        session = Session(**options)
        cls._class_sessions.append(session)
        return session.start()

    def session(self, **options):
        options.setdefault("name", self._testMethodName)
        session = Session(**options)
        self._sessions.append(session)
        self.addCleanup(session.stop)
        return session.start()

    def _save_failure_screens(self):
        sessions = [s for s in self._sessions + type(self)._class_sessions if s.display]
        for i, session in enumerate(sessions):
            name = self.id() + ("" if len(sessions) == 1 else f"-{session.name}-{i}")
            try:
                path = session.save_artifact(name)
                print(f"\nscreenshot of the failure: {path}", file=sys.stderr)
            except Exception as e:  # the failure itself matters more
                print(f"\nno screenshot of the failure: {e}", file=sys.stderr)


# --- prerequisites and the command line ------------------------------------------

def missing_prerequisites(need_win32=False):
    missing = [tool for tool in ("wine", "wineserver", "Xvfb", "xdotool", "import", "convert")
               if shutil.which(tool) is None]
    for path in [WIN64_DIR / "holdrim2.exe", DRIVER] + (
            [WIN32_DIR / "holdrim2.exe"] if need_win32 else []):
        if not Path(path).is_file():
            missing.append(f"{path} (build it with scripts/build.sh)")
    return missing


def require_prerequisites():
    missing = missing_prerequisites()
    if missing:
        message = "end-to-end tests need: " + ", ".join(missing)
        if os.environ.get("HOLDRIM2_E2E_REQUIRE") == "1":
            raise HarnessError(message)
        raise unittest.SkipTest(message)


def _run_module(module, argv):
    """Runs a test module's tests: exit code 0 passed, 1 failed, 77 skipped."""
    missing = missing_prerequisites(getattr(module, "NEEDS_WIN32", False))
    if missing:
        print("end-to-end tests need: " + "\n  ".join([""] + missing), file=sys.stderr)
        sys.exit(1 if os.environ.get("HOLDRIM2_E2E_REQUIRE") == "1" else SKIP_EXIT_CODE)
    program = unittest.main(module=module, argv=argv, exit=False, verbosity=2)
    result = program.result
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP_EXIT_CODE)
    sys.exit(0 if result.wasSuccessful() else 1)


def main():
    """For a test file's ``if __name__ == "__main__":``."""
    _run_module(sys.modules["__main__"], sys.argv)


def _cli():
    if len(sys.argv) >= 2 and sys.argv[1] == "make-prefix":
        missing = [t for t in ("wine", "wineboot", "wineserver") if shutil.which(t) is None]
        if missing:
            print("making the Wine prefix needs: " + ", ".join(missing), file=sys.stderr)
            sys.exit(1 if os.environ.get("HOLDRIM2_E2E_REQUIRE") == "1" else SKIP_EXIT_CODE)
        started = time.monotonic()
        make_template_prefix(Path(sys.argv[2]) if len(sys.argv) > 2 else TEMPLATE_PREFIX)
        print(f"template prefix ready in {time.monotonic() - started:.1f} s")
    elif len(sys.argv) >= 4 and sys.argv[1] == "first-screen":
        # harness.py first-screen TEMPLATE_PREFIX OUT.png [program arguments]:
        # runs the program on a private display until its first window shows.
        with Session("first-screen", template=sys.argv[2]) as session:
            session.launch(*sys.argv[4:])
            wait_until(lambda: [w for w in session.windows() if w["pid"] and w["class"] in
                                (MSGBOX_CLASS, MAIN_CLASS, LOCK_CLASS)] or
                       not session.alive(), 60, "the program's first window")
            time.sleep(0.5)
            session.screenshot(sys.argv[3])
            print("the program " + ("showed its first window" if session.alive()
                                    else "ended before it showed a window"))
    elif len(sys.argv) >= 3 and sys.argv[1] == "run":
        # harness.py run TEST_MODULE [unittest arguments]
        sys.path.insert(0, str(Path(__file__).parent))
        module = __import__(sys.argv[2])
        _run_module(module, [sys.argv[2]] + sys.argv[3:])
    else:
        print(__doc__)
        print("usage: harness.py make-prefix [DIR] | run TEST_MODULE [unittest arguments]\n"
              "       harness.py first-screen TEMPLATE_PREFIX OUT.png [program arguments]")
        sys.exit(2)


if __name__ == "__main__":
    _cli()
