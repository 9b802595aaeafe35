"""A watch on the cover from outside, as a camera would see it: five points of
the screen (its four corners and one low in the middle, away from where the
prompt comes up) read from the X server every 2 ms, in a process of its own
so that the test's own work does not slow it. The screen counts as covered
while all five are the cover's colour.

  python3 cover_watch.py DISPLAY SECONDS R G B

prints "ready" once it reads the screen, then, after SECONDS or at the first
line on its standard input, one line of JSON: how many looks in how many
seconds (a look takes longer than 2 ms on a loaded machine), and each stretch
of time uncovered ([start, end] in seconds from the first look)."""

import ctypes
import json
import select
import sys
import time

POINTS = ((20, 20), (1003, 20), (20, 747), (1003, 747), (512, 620))
PERIOD_S = 0.002
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


def watch(display, seconds, colour):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        print(json.dumps({"ok": False, "error": "no display"}), flush=True)
        return
    root = x11.XDefaultRootWindow(dpy)
    wanted = (colour[0] << 16) | (colour[1] << 8) | colour[2]

    def covered():
        for x, y in POINTS:
            image = x11.XGetImage(dpy, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
            if not image:
                return False
            pixel = x11.XGetPixel(image, 0, 0) & 0xFFFFFF
            x11.XDestroyImage(image)
            if pixel != wanted:
                return False
        return True

    print("ready", flush=True)
    start = time.monotonic()
    looks, stretches, since = 0, [], None
    next_look = start
    while True:
        now = time.monotonic()
        if now - start >= seconds or select.select([sys.stdin], [], [], 0)[0]:
            break
        looks += 1
        if covered():
            if since is not None:
                stretches.append([since, now - start])
                since = None
        elif since is None:
            since = now - start
        next_look += PERIOD_S
        time.sleep(max(0.0, next_look - time.monotonic()))
    if since is not None:
        stretches.append([since, time.monotonic() - start])
    print(json.dumps({"ok": True, "looks": looks, "seconds": time.monotonic() - start,
                      "uncovered": stretches}), flush=True)


def figures(result):
    """The longest stretch uncovered and all of them together, in ms."""
    lengths = [(end - begin) * 1000 for begin, end in result["uncovered"]]
    return (max(lengths) if lengths else 0.0), sum(lengths)


if __name__ == "__main__":
    watch(sys.argv[1], float(sys.argv[2]), tuple(int(c) for c in sys.argv[3:6]))
