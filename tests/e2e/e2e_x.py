"""X servers and input for the end-to-end sessions: an Xvfb or Xephyr that picks
its own display, and xdotool's mouse and keys on a session's display."""

import os
import subprocess
import time

from e2e_common import TWO_MONITORS, HarnessError, _end_process, read_line


def _start_x_server(argv, env=None):
    """Starts an X server that picks a free display itself (-displayfd)."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(argv + ["-displayfd", str(write_fd)], pass_fds=(write_fd,),
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(write_fd)
    try:
        number, _ = read_line(read_fd, 20, f"{argv[0]} did not report its display in 20 s",
                              f"{argv[0]} ended before it reported its display")
    except BaseException:
        _end_process(proc)
        raise
    finally:
        os.close(read_fd)
    return proc, ":" + number.decode().strip()



class XInput:
    """A session's mouse and keyboard (xdotool on self.display). Needs
    self.display, self.screen and self.two_monitors."""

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

    def pointer(self):
        """Where the pointer is: (x, y) on the X screen."""
        place = dict(field.split("=", 1) for field in
                     self.xdotool("getmouselocation", "--shell").split())
        return int(place["X"]), int(place["Y"])

    def mouse_over(self, x, y):
        """A person's move of the mouse over (x, y): there, then a few pixels
        on, to a place other than where the pointer was; returns that place.
        A program that reads its input late sees only where the moves ended
        (the system keeps the last move it has not read), and a move that
        ends where it began is no move to it, like the one the system sends
        to a window that appears under a still cursor."""
        end = (x + 7, y + 5)
        if end == self.pointer():
            end = (x + 5, y + 9)
        self.mouse_move(x, y)
        self.mouse_move(*end)
        return end

    def point_at_desktop(self, x=None, y=None):
        """Moves the pointer over Wine's desktop (by default its bottom right
        corner), so that the X server gives it the keys."""
        if x is None:
            width, height = ((sum(w for w, _ in TWO_MONITORS), max(h for _, h in TWO_MONITORS))
                             if self.two_monitors else self.screen)
            x, y = width - 1, height - 1
        self.mouse_move(x, y)

    def x_focus_name(self):
        """The name of the X window that has the X server's keyboard focus:
        Wine names each X window after its window's text."""
        run = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                             env=dict(os.environ, DISPLAY=self.display),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
        return run.stdout.decode(errors="replace").strip() if run.returncode == 0 else None

    def key(self, *keys, delay_ms=60):
        self.xdotool("key", "--delay", delay_ms, *keys)
        time.sleep(0.15)

    def type_text(self, text, delay_ms=40):
        self.xdotool("type", "--delay", delay_ms, text)
        time.sleep(0.15)
