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
    with self.step("what the step shows"): one step of a long test that the
        steps after it do not need (checks that leave the program as it was):
        a failure in it is reported under the step's name, with a screenshot
        (<test id>-<step>.png), and the test goes on to its next step, to
        fail at its end. Steps that the next ones build on stay plain code.

Session(name, exe="win64"|"win32"|path, dpi=None, two_monitors=False, template=None,
        screen=(1024, 768), registry=(), taskbar=False)
    start() / stop(); also a context manager. stop() freezes every process of
    the session's Wine prefix (the program, its watchdog, a copy started
    again, the drivers), kills them, stops the wineserver and the X servers
    (all by pid), removes the prefix copy, and fails (HarnessError) if
    anything of the session still runs.
    dpi: LogPixels for the prefix (e.g. 144), set before the wineserver starts.
    screen: (width, height) of the X screen and Wine's desktop, 1024x768 unless
        given.
    registry: (key under HKCU, name, str or int value) triples written into the
        prefix before the wineserver starts.
    two_monitors: Xephyr with screens 800x480 and 640x480 side by side
        (+xinerama), UseXRandR=N and no virtual desktop; otherwise Wine's
        virtual desktop of 1024x768 at 0,0 of the X screen, so Windows screen
        coordinates are X coordinates.
    taskbar: the virtual desktop is Wine's "shell" one, with its taskbar and
        Start button along the bottom of the screen (a window of Wine's
        explorer.exe, class Shell_TrayWnd), as on every Windows. Not with
        two_monitors.
    Program
        launch(*args, exe=None, debug=None, stderr=None, env=None)
                                  starts ``wine64 Z:\\...\\holdrim2.exe args...``
                                  (wine_command(exe, *args)); Wine joins
                                  the arguments with spaces (one argument holding
                                  spaces arrives quoted). debug: WINEDEBUG for the
                                  program (e.g. "+relay"); stderr: a path that
                                  gets its standard error. Returns the Popen.
        pid, alive(), wait_exit(timeout) -> exit code (fails on timeout)
        wine_processes(exe_name=None) -> {Unix pid: [program, args...]}: the
                                  prefix's processes running the program's file
                                  (the program, its watchdog, a second copy)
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
        answer(button_id, timeout), monitors(), flush()
        settle(): the program's thread has handled what was sent, posted or
            clicked before; keys_handled(box="TXTpwd1"): every key typed
            before has been handled (a marker key through the focused box).
            The ends of a wait that something does not happen: no sleep.
        children(hwnd), dialog(title, timeout) -> the visible #32770 so titled
        choose_file(path), choose_colour((r, g, b)): answer the open-file or
                                   colour chooser the program has opened, through
                                   its own controls, then OK
    Input (xdotool on the session's display)
        xdotool(*args), mouse_move(x, y), mouse_click(x, y, button=1),
        mouse_over(x, y): a person's move over (x, y), ending a few pixels on
        at a place other than where the pointer was (what calls the prompt:
        a program that reads its input late sees only where moves ended);
        pointer() -> (x, y),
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

The harness's parts, beside this file (test files import only harness):
    e2e_common.py   paths, the program's window classes, HarnessError, wait_until
    e2e_prefix.py   the template prefix, the sessions' copies, their registry
    e2e_x.py        X servers; Session's input methods (xdotool)
    e2e_driver.py   hr2drive.exe's protocol; Session's driver methods
    e2e_screen.py   Screenshot; Session's screen methods
    harness.py      Session's life and program, E2ETestCase, the command line

Paths come from the environment (ctest sets them; defaults under the source
tree's build/): HOLDRIM2_WIN64_DIR, HOLDRIM2_WIN32_DIR, HOLDRIM2_DRIVER,
HOLDRIM2_E2E_DIR (prefix template, sessions, artifacts). HOLDRIM2_E2E_REQUIRE=1
turns a missing program, driver or tool into a failure instead of a skip.
"""

import contextlib
import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest
from pathlib import Path

# The harness's parts, each in a module of its own; test files reach every
# public name here as harness.X.
from e2e_common import (  # noqa: F401
    ARTIFACTS_DIR, BUILD_DIR, COVER_CLASS, DRIVER, E2E_DIR, IDNO, IDOK, IDYES, LOCK_CLASS,
    MAIN_CAPTION, MAIN_CLASS, MSGBOX_CLASS, OPEN_TITLE, SCREEN_SIZE, SESSIONS_DIR, SKIP_EXIT_CODE,
    SOURCE_DIR, TEMPLATE_PREFIX, TWO_MONITORS, WIN32_DIR, WIN64_DIR, HarnessError, _end_process,
    shown_version, twips_to_px, wait_until)
from e2e_driver import DriverCommands, _ServedDriver
from e2e_prefix import (  # noqa: F401
    _copy_prefix, _reg_edit, _use_desktop, _wine_env, _windows_path, make_template_prefix)
from e2e_procs import describe, end_prefix, orphans, prefix_processes, wine_command  # noqa: F401
from e2e_screen import ScreenCapture, Screenshot  # noqa: F401
from e2e_x import XInput, _start_x_server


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


def _process_state(pid):
    try:
        return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return "gone"


def _clean_stale_sessions():
    """Ends what sessions of killed harness processes left behind: every
    process of their prefix, their X servers (by the pids they recorded), and
    removes their folder. Returns what it ended, as lines to show."""
    ended = []
    if not SESSIONS_DIR.is_dir():
        return ended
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
        running = prefix_processes(entry / "prefix", entry)
        if running:
            ended.append(f"{entry.name}: {describe(running)}")
        end_prefix(entry / "prefix", entry, _wine_env(entry / "prefix", ""))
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
                ended.append(f"{entry.name}: X server {pid}")
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        shutil.rmtree(entry, ignore_errors=True)
    # Processes of a session whose folder is gone (a harness killed while it
    # removed it, or a process that outlived its session's end).
    for prefix, running in orphans(SESSIONS_DIR, _session_owner_alive).items():
        ended.append(f"{Path(prefix).parent.name} (removed): {describe(running)}")
        end_prefix(prefix)
    return ended


def _session_owner_alive(session_dir):
    try:
        return _pid_alive(int((Path(session_dir) / "owner").read_text()))
    except (OSError, ValueError):
        return False


class Session(DriverCommands, XInput, ScreenCapture):
    _counter = 0

    def __init__(self, name="session", exe="win64", dpi=None, two_monitors=False,
                 template=None, screen=SCREEN_SIZE, registry=(), taskbar=False):
        if taskbar and two_monitors:
            raise HarnessError("the taskbar comes with Wine's virtual desktop, which is one "
                               "monitor: not with two_monitors")
        self.taskbar = taskbar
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
        except BaseException as e:
            try:
                self.stop()
            except HarnessError as left:
                print(f"harness: after a failed start: {left}", file=sys.stderr)
            raise e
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
        if self.taskbar:
            _use_desktop(self.prefix, "shell", self.screen)
        elif self.screen != SCREEN_SIZE and not self.two_monitors:
            _use_desktop(self.prefix, "Default", self.screen)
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
            screens = [arg for size in TWO_MONITORS for arg in ("-screen", "%dx%d" % size)]
            nested, self.display = _start_x_server(
                ["Xephyr", *screens, "+xinerama", "-nolisten", "tcp"], env=env)
            self._x_servers.append(nested)
        else:
            server, self.display = _start_x_server(
                ["Xvfb", "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp"])
            self._x_servers.append(server)
        (self.dir / "servers").write_text(" ".join(str(x.pid) for x in self._x_servers))
        self.env = _wine_env(self.prefix, self.display)
        self._driver = _ServedDriver(self.env, self.dir / "driver.log")
        # The first answer also means the wineserver and the desktop are up.
        self.drive("dpi", timeout=60)
        if self.two_monitors:
            self._wait_for_two_monitors()

    def _wait_for_two_monitors(self):
        """Waits until Wine reports Xephyr's two screens as its monitors.
        Wine's desktop process (explorer.exe) publishes the monitors it finds
        on the X server to every process of the prefix; a desktop process
        that ends before it has (or that has no X display) leaves Wine on its
        stand-in of one 1024x768 monitor, which the driver's first answer
        does not show."""
        want, left = [], 0
        for width, height in TWO_MONITORS:
            want.append([left, 0, left + width, height])
            left += width
        seen = []

        def both_up():
            seen[:] = [m["rect"] for m in self.monitors()]
            return sorted(seen) == want
        try:
            wait_until(both_up, 10, "Wine to report Xephyr's two screens as its monitors")
        except HarnessError as e:
            desktop = "runs" if self.wine_processes("explorer.exe") else "is not running"
            raise HarnessError(f"{e}: Wine reports {seen}, not {want}; Wine's desktop "
                               f"process (explorer.exe) {desktop}") from None

    def stop(self):
        """Ends everything the session started and fails (HarnessError) if
        any of it is still running after that: every process of its Wine
        prefix, frozen first and then killed (the program, its watchdog, a
        copy that one started again, the drivers), its wineserver, its X
        servers."""
        if not self._started and not self._x_servers:
            return
        self._started = False
        _live_sessions.discard(self)
        left = []
        if self.prefix:
            running = end_prefix(self.prefix, self.dir, _wine_env(self.prefix, ""))
            if running:
                left.append("processes of its Wine prefix: " + describe(running))
        for proc in self._listeners + ([self.program] if self.program else []):
            _end_process(proc)
        self._listeners = []
        if self._driver:
            self._driver.stop()
            self._driver = None
        for server in reversed(self._x_servers):
            try:
                _end_process(server)
            except subprocess.TimeoutExpired:
                pass
            if server.poll() is None:
                left.append(f"its X server {server.pid} ({server.args[0]})")
        self._x_servers = []
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)
            self.dir = None
        if left:
            raise HarnessError(f"session {self.name}: still running after its end: "
                               + "; ".join(left))

    def save_state(self, base):
        """What the session was doing, for a failure: each process of its
        prefix with its state and where in the kernel it waits, the windows
        the driver sees (hidden ones too), the pointer, the X window with the
        keyboard and the foreground, in
        base.txt; the traces and logs of its folder (a program's +relay
        trace, a listener's log) copied into base-files/. Returns base.txt."""
        base = Path(base)
        base.parent.mkdir(parents=True, exist_ok=True)
        lines = []
        for pid, argv in sorted(prefix_processes(self.prefix, self.dir).items()):
            try:
                wchan = Path(f"/proc/{pid}/wchan").read_text()
            except OSError:
                wchan = "?"
            lines.append(f"process {pid} {_process_state(pid)} {wchan}: {' '.join(argv)}")
        for what, ask in (("pointer", self.pointer), ("X focus", self.x_focus_name),
                          ("foreground", lambda: self.drive("foreground", check=False, timeout=10)),
                          ("windows", lambda: self.drive("windows", "all", check=False,
                                                         timeout=10).get("windows"))):
            try:
                answer = ask()
            except Exception as e:
                answer = f"no answer: {e}"
            if isinstance(answer, list):
                lines.append(f"{what}:")
                lines += [f"  {item}" for item in answer]
            else:
                lines.append(f"{what}: {answer}")
        path = base.with_name(base.name + ".txt")
        path.write_text("\n".join(lines) + "\n", encoding="utf-8")
        files = [f for f in self.dir.iterdir() if f.suffix in (".trace", ".log", ".txt")
                 and f.is_file()] if self.dir else []
        if files:
            into = base.with_name(base.name + "-files")
            into.mkdir(exist_ok=True)
            for f in files:
                shutil.copy(f, into / f.name)
        return path

    # the program
    def launch(self, *args, exe=None, debug=None, stderr=None, env=None):
        """env: variables that the program's environment has besides, or in
        place of, the session's (LANG, say)."""
        if self.program and self.program.poll() is None:
            raise HarnessError("the program is already running")
        exe = Path(exe) if exe else self.exe
        if not exe.is_file():
            raise HarnessError(f"{exe} is missing: build it with scripts/build.sh")
        env = dict(self.env, **(env or {}))
        if debug:
            env["WINEDEBUG"] = debug
        err = open(stderr, "wb") if stderr else subprocess.DEVNULL
        try:
            self.program = subprocess.Popen(wine_command(exe, *args), env=env,
                                            cwd=str(self.dir), stdout=subprocess.DEVNULL,
                                            stderr=err)
        finally:
            if stderr:
                err.close()
        return self.program

    def alive(self):
        return self.program is not None and self.program.poll() is None

    def run_console(self, exe, timeout):
        """A console program of the build's (a check of one part of the
        program) run to its end in this session: its exit code and output."""
        return subprocess.run(wine_command(exe), env=self.env, cwd=str(self.dir),
                              capture_output=True, text=True, timeout=timeout)

    def wine_processes(self, exe_name=None):
        """{Unix pid: [program, arguments...]} of this prefix's Wine processes
        running exe_name (the program's file unless given), from /proc: what
        Wine shows there is the Windows command line. start.exe, which Wine
        runs in front of a program started by its Unix path, is left out."""
        name = (exe_name or self.exe.name).lower().encode()
        prefix = f"WINEPREFIX={self.prefix}".encode()
        found = {}
        for proc in Path("/proc").iterdir():
            if not proc.name.isdigit():
                continue
            try:
                argv = (proc / "cmdline").read_bytes().rstrip(b"\0").split(b"\0")
                if not argv[0].lower().endswith(name):
                    continue
                if prefix in (proc / "environ").read_bytes().split(b"\0"):
                    found[int(proc.name)] = [a.decode(errors="replace") for a in argv]
            except OSError:
                continue
        return found

    def wait_exit(self, timeout=10):
        wait_until(lambda: not self.alive(), timeout, "the program to end")
        return self.program.returncode

    def accept_notice(self, timeout=20):
        try:
            box = self.msgbox(timeout)
        except HarnessError as e:
            # Whether the program is gone or still on its way tells the two
            # faults apart.
            code = self.program.poll() if self.program else None
            state = "still runs" if code is None else f"ended with exit code {code}"
            raise HarnessError(f"{e}: no start-up notice, and the program {state}") from None
        self.answer(IDYES)
        wait_until(lambda: self.window("main", visible=True), timeout, "FRMmain to show")
        # Shown is not yet active: under load Wine can take a moment to give
        # FRMmain the keyboard, and a key typed before that goes nowhere.
        wait_until(lambda: self.drive("foreground")["window"] == "FRMmain", timeout,
                   "FRMmain to have the keyboard")
        # Nor is the wineserver's keyboard the X server's. Under Wine's
        # virtual desktop Wine moves X's input focus to FRMmain's X window
        # only after it has given FRMmain the keyboard, by way of the
        # desktop's X window, which can keep it for a few hundred
        # milliseconds under load. Until then X gives the keys to the
        # notice's X window, whose window is gone (Wine drops input for a
        # window that is gone: the first key after the notice was lost so),
        # or to the desktop's. (Without the virtual desktop X's focus stays
        # where the pointer is.) Under load it sometimes never comes: in 3 of
        # 8 full runs Wine had given FRMmain the keyboard and X's focus stayed
        # elsewhere for 20 s. (Wine asks X for it with the time of the
        # thread's last message, which X refuses when it is older than X's
        # last change of focus: a likely cause, not seen directly.) The keys
        # need X's focus where Wine's keyboard is,
        # as a window manager would put it: the harness puts it there.
        if not self.two_monitors:
            if self.x_focus_name() != MAIN_CAPTION:
                self.xdotool("search", "--name", "^" + re.escape(MAIN_CAPTION) + "$",
                             "windowfocus")
            wait_until(lambda: self.x_focus_name() == MAIN_CAPTION, timeout,
                       "the X server to give FRMmain's X window the keys")
        return box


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

    @contextlib.contextmanager
    def step(self, what):
        """A failure in the block is this step's, with its screenshot; the
        test goes on after the block and fails at its end."""
        with self.subTest(what):
            try:
                yield
            except unittest.SkipTest:
                raise
            except Exception:
                self._save_failure_screens(what)
                raise

    def _save_failure_screens(self, step=None):
        sessions = [s for s in self._sessions + type(self)._class_sessions if s.display]
        test = self.id() + ("-" + re.sub(r"[^A-Za-z0-9_.-]+", "_", step)[:60] if step else "")
        for i, session in enumerate(sessions):
            name = test + ("" if len(sessions) == 1 else f"-{session.name}-{i}")
            try:
                path = session.save_artifact(name)
                print(f"\nscreenshot of the failure: {path}", file=sys.stderr)
            except Exception as e:  # the failure itself matters more
                print(f"\nno screenshot of the failure: {e}", file=sys.stderr)
            try:
                path = session.save_state(ARTIFACTS_DIR / name)
                print(f"what the session was doing: {path}", file=sys.stderr)
            except Exception as e:
                print(f"no record of what the session was doing: {e}", file=sys.stderr)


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
    elif len(sys.argv) == 2 and sys.argv[1] == "leftovers":
        # ctest's e2e_leftovers, after every end-to-end test: what a session
        # left running (its harness killed, say, by ctest's timeout) is
        # ended here, and fails this test.
        ended = _clean_stale_sessions()
        for line in ended:
            print(f"left running by a session, ended now: {line}", file=sys.stderr)
        sessions = {line.split(":", 1)[0] for line in ended}
        print("no session left anything running" if not ended else
              f"{len(sessions)} session(s) left something running")
        sys.exit(1 if ended else 0)
    elif len(sys.argv) >= 3 and sys.argv[1] == "run":
        # harness.py run TEST_MODULE [unittest arguments]
        sys.path.insert(0, str(Path(__file__).parent))
        module = __import__(sys.argv[2])
        _run_module(module, [sys.argv[2]] + sys.argv[3:])
    else:
        print(__doc__)
        print("usage: harness.py make-prefix [DIR] | run TEST_MODULE [unittest arguments]\n"
              "       harness.py leftovers\n"
              "       harness.py first-screen TEMPLATE_PREFIX OUT.png [program arguments]")
        sys.exit(2)


if __name__ == "__main__":
    _cli()
