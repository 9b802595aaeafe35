"""Wine prefixes for the end-to-end sessions: the template made once per test
run, the private copies the sessions use, the values written into a copy's
registry before its wineserver starts, and the environment Wine runs in."""

import os
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from e2e_common import SCREEN_SIZE, TEMPLATE_PREFIX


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


def _use_desktop(prefix, name, size):
    """Wine's virtual desktop `name` of size (width, height) for every program of
    the prefix. Named "shell", it has Wine's taskbar and Start button along its
    bottom, as every Windows desktop has; any other name has none."""
    _reg_edit(prefix, r"Software\Wine\Explorer", "Desktop", name)
    _reg_edit(prefix, r"Software\Wine\Explorer\Desktops", name, "%dx%d" % tuple(size))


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
        _use_desktop(work, "Default", SCREEN_SIZE)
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

