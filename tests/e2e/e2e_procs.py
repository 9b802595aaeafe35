"""The Linux processes of a session's Wine prefix: how the harness starts a
Windows program so that its process is the program's own, and how a session's
end finds every process of its prefix, freezes them all, ends them and checks
that none is left.

A program that starts itself again when it is ended (the program's watchdog
does, while locked) cannot be ended one process at a time: each end can start
another copy. Every process of the prefix is stopped first (SIGSTOP), so that
none can start anything, and only then killed."""

import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

from e2e_common import HarnessError

# PE machine types (the COFF header's first field).
_MACHINE_AMD64 = 0x8664


def _pe_machine(exe):
    try:
        with open(exe, "rb") as f:
            head = f.read(4096)
        offset = int.from_bytes(head[0x3C:0x40], "little")
        if head[offset:offset + 4] != b"PE\0\0":
            return None
        return int.from_bytes(head[offset + 4:offset + 6], "little")
    except (OSError, ValueError):
        return None


def _wine64_loader():
    for candidate in (shutil.which("wine64"), "/usr/lib/wine/wine64",
                      "/usr/lib64/wine/wine64", "/opt/wine-stable/bin/wine64"):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def wine_command(exe, *args):
    """The command line that runs a Windows program in a process of its own
    pid: Wine's 64-bit loader for a 64-bit program, `wine` otherwise, and the
    program named by its Windows path (Z:...), as Windows would name it.
    Debian's `wine` is the 32-bit loader when 32-bit Wine is installed; it
    cannot load a 64-bit program itself and hands it to start.exe /exec,
    whose CreateProcess fails now and then under load ("Application could
    not be started... ShellExecuteEx failed: Internal error.", the new process
    ending before it was up) and which stands between the harness and the
    program's pid."""
    loader = _wine64_loader() if _pe_machine(exe) == _MACHINE_AMD64 else None
    windows_path = "Z:" + str(Path(exe).resolve()).replace("/", "\\")
    return [loader or "wine", windows_path, *map(str, args)]


# --- the processes of a prefix -----------------------------------------------------

def _server_dir_marker(prefix):
    """The part of the path of the prefix's wineserver directory
    (<tmp>/.wine-UID/server-DEV-INODE) that names the prefix, or None when the
    prefix is gone."""
    try:
        st = os.stat(prefix)
    except OSError:
        return None
    return f"/server-{st.st_dev:x}-{st.st_ino:x}/"


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            return f.read().rsplit(b")", 1)[1].split()[0].decode()
    except (OSError, IndexError):
        return None


def _argv(pid):
    try:
        return [a.decode(errors="replace")
                for a in Path(f"/proc/{pid}/cmdline").read_bytes().rstrip(b"\0").split(b"\0")]
    except OSError:
        return []


def _belongs(pid, env_markers, path_markers, server_marker):
    """Whether the process runs in the prefix: its environment names it
    (every Wine process of it has WINEPREFIX, and its children inherit it),
    or it has its current directory or a file in the session's folder, or
    a file in the prefix's wineserver directory."""
    proc = f"/proc/{pid}"
    try:
        env = Path(proc, "environ").read_bytes().split(b"\0")
    except OSError:
        env = []
    if any(marker in env for marker in env_markers):
        return True
    links = []
    try:
        links.append(os.readlink(f"{proc}/cwd"))
    except OSError:
        pass
    try:
        for fd in os.listdir(f"{proc}/fd"):
            try:
                links.append(os.readlink(f"{proc}/fd/{fd}"))
            except OSError:
                pass
    except OSError:
        pass
    for link in links:
        if any(link == p or link.startswith(p + "/") for p in path_markers):
            return True
        if server_marker and server_marker in link:
            return True
    return False


def prefix_processes(prefix, session_dir=None):
    """{pid: argv} of the live (not zombie) processes of the prefix, the
    wineserver's included; never the harness itself."""
    prefix = str(Path(prefix).resolve())
    env_markers = [f"WINEPREFIX={prefix}".encode(), f"WINEPREFIX={prefix}/".encode()]
    path_markers = [prefix] + ([str(Path(session_dir).resolve())] if session_dir else [])
    server_marker = _server_dir_marker(prefix)
    me = os.getpid()
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == me:
            continue
        pid = int(entry)
        if _state(pid) in (None, "Z", "X"):
            continue
        if _belongs(pid, env_markers, path_markers, server_marker):
            found[pid] = _argv(pid)
    return found


def _is_wineserver(argv):
    return bool(argv) and os.path.basename(argv[0]).startswith("wineserver")


def _signal(pid, sig):
    try:
        os.kill(pid, sig)
    except ProcessLookupError:
        pass


def _wait_gone(pids, timeout):
    deadline = time.monotonic() + timeout
    while True:
        left = [pid for pid in pids if _state(pid) not in (None, "Z", "X")]
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


def end_prefix(prefix, session_dir=None, env=None, timeout=20):
    """Ends every process of the prefix: freezes them all (SIGSTOP) until a
    look finds none it has not frozen, kills them (SIGKILL), then stops the
    wineserver (wineserver -k, SIGKILL by pid if it stays). Returns what is
    still alive after that, as {pid: argv}: nothing, unless something could
    not be ended."""
    frozen = {}
    server = {}
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        new = {pid: argv for pid, argv in prefix_processes(prefix, session_dir).items()
               if pid not in frozen and pid not in server}
        if not new:
            break
        for pid, argv in new.items():
            if _is_wineserver(argv):
                server[pid] = argv  # it starts nothing; it is stopped last
            else:
                _signal(pid, signal.SIGSTOP)
                frozen[pid] = argv
    for pid in frozen:
        _signal(pid, signal.SIGKILL)
    _wait_gone(list(frozen), max(deadline - time.monotonic(), 5))
    if env is not None and Path(prefix).is_dir():
        try:
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=max(deadline - time.monotonic(), 5))
        except subprocess.TimeoutExpired:
            pass
    if _wait_gone(list(server), 10):
        for pid in server:
            _signal(pid, signal.SIGKILL)
        _wait_gone(list(server), 5)
    # Anything that showed up meanwhile, or that would not go.
    left = prefix_processes(prefix, session_dir)
    if left:
        for pid in left:
            _signal(pid, signal.SIGKILL)
        _wait_gone(list(left), 5)
    return {pid: argv for pid, argv in {**frozen, **server, **left}.items()
            if _state(pid) not in (None, "Z", "X")}


def describe(processes):
    return "; ".join(f"{pid} {' '.join(argv)[:200]}" for pid, argv in sorted(processes.items()))


def check_nothing_left(prefix, session_dir=None, env=None, what="the session"):
    left = end_prefix(prefix, session_dir, env)
    if left:
        raise HarnessError(f"processes of {what}'s Wine prefix still run after its end: "
                           f"{describe(left)}")


def orphans(sessions_dir, owner_alive):
    """{prefix: {pid: argv}} of the processes whose Wine prefix is a session's
    under sessions_dir whose harness process is gone (owner_alive(session
    folder) false), the folder itself perhaps removed already."""
    root = str(Path(sessions_dir).resolve()) + "/"
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            env = Path(f"/proc/{pid}/environ").read_bytes().split(b"\0")
        except OSError:
            continue
        prefix = next((e[len(b"WINEPREFIX="):].decode(errors="replace") for e in env
                       if e.startswith(b"WINEPREFIX=" + root.encode())), None)
        if prefix is None or _state(pid) in (None, "Z", "X"):
            continue
        prefix = prefix.rstrip("/")
        if owner_alive(Path(prefix).parent):
            continue
        found.setdefault(prefix, {})[pid] = _argv(pid)
    return found
