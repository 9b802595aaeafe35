"""The password is never kept in the clear: a scan of every readable page of
the program's Wine process finds it, as UTF-8 or UTF-16, nowhere after Set
Password, while locked, after a wrong attempt and after the unlock, whether it
was typed into the boxes or given on the command line. The same scan finds
it while it is still typed in a box, which shows that the scan would see it."""

import hashlib
import re

import harness
from harness import IDOK, wait_until
from gestures import centre

# Distinctive: found nowhere by chance, not in the program's own bytes, and
# with no space, so that a copy of the command line's split arguments would be
# found as well.
TYPED = "Zq7-Holdrim-Quokka-5813"
GIVEN = "Yx4-Holdrim-Pangolin-9260"


def linux_argument_area(pid):
    """The Linux process's own argument list, [start, end): Wine's process
    keeps its command line there, where no Windows call reaches (docs/SECURITY.md
    says so)."""
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    # arg_start and arg_end are fields 48 and 49 of stat; fields[0] is field 3.
    return int(fields[45]), int(fields[46])


def wines_copy(data, at, end, codec, path, unix_heap):
    """Which of Wine's own copies of the whole command line `"<path>" text`
    (path: the program's Windows path, as Wine started it) holds the text
    found at data[at:end] (unix_heap: in the heap of Wine's Unix side, where
    no Windows code allocates), or None for any other copy. Each is told by
    the exact form Wine writes and where it keeps it:
    - "command line", in the Unix heap: the command line itself, to its end;
    - "startup info", in the Unix heap: the command line as Wine hands it
      from the process that starts a program to the program (strings packed
      with no end between them), followed by the window title, which Wine
      makes the program's path;
    - "argument list", in the Unix heap: the arguments as Wine splits them,
      the text an argument of its own right after the program's path;
    - "debug string", anywhere: the command line as Wine formats it for its
      debug log (debugstr_a / debugstr_w: in quotes, L" for UTF-16, every
      backslash and quote escaped), which msvcrt.dll and ucrtbase.dll do as
      they load, before any code of the program runs. Wine formats the
      arguments of each source file's first debug message even when the log
      is off (the channel learns it is off only then), into a ring of strings
      of each thread that later strings overwrite, so only the end may be
      left: the text, the closing quote, and before it any tail of what came
      first.
    A buffer freed and used again may have lost the start of what was before
    the text to a later string: a copy counts as Wine's when what is left
    before the text back to the end of that string is a tail of the form,
    the program's file name at least (for the debug string, any tail). The
    heap's own links written over a freed buffer's start end in no NUL: a
    copy in the Unix heap also counts as Wine's when the text follows the
    form's tail, the program's file name at least. (A long program path
    leaves such a copy: seen at a 110-character checkout.)"""
    unit = len("\0".encode(codec))
    name = path.rsplit("\\", 1)[-1]
    escaped = path.replace("\\", "\\\\")
    forms = []
    if unix_heap:
        forms += [("command line", f'"{path}" ', "\0", f'{name}" '),
                  ("startup info", f'"{path}" ', path, f'{name}" '),
                  ("argument list", path + "\0", "\0", name + "\0")]
    if codec == "utf-8":
        forms += [("debug string", f'{q}\\"{escaped}\\" ', '"\0', "") for q in ('"', 'L"')]
    for kind, before, after, least in forms:
        before, after, least = before.encode(codec), after.encode(codec), least.encode(codec)
        if data[end:end + len(after)] != after:
            continue
        if data[max(0, at - len(before)):at] == before:
            return kind
        # What a later string left: back to its end, not counting a
        # separator that ends the form itself.
        stop = at - unit if before.endswith(b"\0" * unit) else at
        i = stop
        while i >= unit and data[i - unit:i] != b"\0" * unit:
            i -= unit
        left = data[i:at]
        if len(left) >= len(least) and before.endswith(left):
            return kind
        # What the heap itself wrote over a freed buffer's start (its links
        # to other free blocks, which no NUL ends): the tail of the form
        # right before the text, the program's file name at least.
        if least and data[max(0, at - len(least)):at] == least:
            return kind
    return None


def scan(pid, text, path=None):
    """Where `text` lies in the process's readable memory, as UTF-8 or
    UTF-16: a list of (encoding, address, mapping, the bytes before and after it),
    leaving out the Linux argument list. path: the program's Windows path;
    then Wine's own copies of the command line (wines_copy) are left out
    too."""
    needles = {"utf-8": text.encode(), "utf-16-le": text.encode("utf-16-le")}
    found = []
    try:
        skip = linux_argument_area(pid)
        maps, mem = open(f"/proc/{pid}/maps"), open(f"/proc/{pid}/mem", "rb", 0)
    except (FileNotFoundError, ProcessLookupError):
        return found  # a watchdog that has just ended
    with maps, mem:
        for line in maps:
            fields = line.split()
            start, end = (int(x, 16) for x in fields[0].split("-"))
            if not fields[1].startswith("r") or line.rstrip().endswith("[vvar]"):
                continue
            try:
                mem.seek(start)
                data = mem.read(end - start)
            except (OSError, ValueError, OverflowError):
                continue  # a mapping that cannot be read (a device's, a guard page)
            for codec, needle in needles.items():
                for m in re.finditer(re.escape(needle), data):
                    if skip[0] <= start + m.start() < skip[1]:
                        continue
                    if path and wines_copy(data, m.start(), m.end(), codec, path,
                                           line.rstrip().endswith("[heap]")):
                        continue
                    found.append((codec, hex(start + m.start()),
                                  " ".join(fields[5:]) or "anonymous",
                                  data[max(0, m.start() - 96):m.start()],
                                  data[m.end():m.end() + 32]))
    return found


def scan_all(s, text, wines_left_out=False):
    """scan() of every process running the program's file: the program and,
    while locked, its watchdog. wines_left_out: Wine's own copies of each
    one's command line are left out."""
    return [hit for pid, argv in s.wine_processes().items()
            for hit in scan(pid, text, argv[0] if wines_left_out else None)]


class SecretMemoryTest(harness.E2ETestCase):
    def assert_nowhere(self, s, text, wines_left_out=False):
        self.assertEqual(scan_all(s, text, wines_left_out), [])

    def wait_seen(self, s, text, where):
        """The scan sees the text typed into a box (its UTF-16 in the edit
        control's buffer): it works, and the typing has arrived."""
        wait_until(lambda: any(hit[0] == "utf-16-le" for hit in scan_all(s, text)), 10,
                   f"the scan to see the password typed into {where}")

    def type_unread(self, s, name, text):
        """Types into a box without reading its text back from outside."""
        s.mouse_click(*centre(s.control(name)["rect"]))
        wait_until(lambda: s.focus() == name, 5, f"the focus in {name}")
        s.type_text(text)

    def answer_box(self, s):
        box = s.msgbox(20)
        s.answer(IDOK)
        return box

    def test_typed_password_is_kept_only_as_its_hash(self):
        s = self.session()
        s.launch()
        s.accept_notice()
        self.type_unread(s, "TXTpwd1", TYPED)
        self.type_unread(s, "TXTpwd2", TYPED)
        self.wait_seen(s, TYPED, "the two boxes")
        s.key("alt+t")
        self.answer_box(s)
        s.key("alt+s")
        self.answer_box(s)
        wait_until(lambda: s.control("CMDlock")["enabled"], 10, "Lock to be enabled")
        with self.step("after Set Password"):
            self.assert_nowhere(s, TYPED)

        s.key("alt+l")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        with self.step("locked"):
            self.assert_nowhere(s, TYPED)

        s.mouse_over(40, 40)
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in the prompt's box")
        s.type_text(TYPED[:-1] + "x")
        s.key("Return")
        self.answer_box(s)
        with self.step("after a wrong attempt"):
            self.assert_nowhere(s, TYPED)

        s.type_text(TYPED)  # replaces the wrong text, which stays selected
        self.wait_seen(s, TYPED, "the prompt's box")
        s.key("Return")
        box = self.answer_box(s)
        self.assertIn("There were 1 ", box["text"])
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        with self.step("after the unlock"):
            self.assert_nowhere(s, TYPED)

    def test_command_line_password_is_kept_only_as_its_hash(self):
        """Wine keeps copies of the whole command line of its own, Unix side
        and Windows side, that no call of the program reaches (docs/SECURITY.md
        says so; wines_copy tells them). Every other copy, the program's, the
        system's that a Windows program reads and the C runtime's, is gone
        once the password is taken."""
        s = self.session()
        s.launch(GIVEN)
        s.msgbox(20)  # the notice: the password is not taken yet
        copies = len(scan_all(s, GIVEN))
        s.accept_notice()
        wait_until(lambda: s.control("CMDlock")["enabled"], 10, "Lock to be enabled")
        with self.step("taken from the command line"):
            self.assert_nowhere(s, GIVEN, wines_left_out=True)
            # The system's two (GetCommandLineW and GetCommandLineA) and the C
            # runtimes' four each (msvcrt.dll's, and ucrtbase.dll's, which
            # Wine's own DLLs bring) are among those that went.
            self.assertLessEqual(len(scan_all(s, GIVEN)), copies - 10)
        s.key("alt+l")
        wait_until(lambda: s.window("lock", visible=True), 10, "FRMlock to show")
        s.mouse_over(40, 40)
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        wait_until(lambda: s.focus() == "TXTpwd1", 5, "the focus in the prompt's box")
        s.type_text(GIVEN)
        self.wait_seen(s, GIVEN, "the prompt's box")
        s.key("Return")
        self.answer_box(s)
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        with self.step("after the unlock"):
            self.assert_nowhere(s, GIVEN, wines_left_out=True)


class PasswordHashTest(harness.E2ETestCase):
    def test_the_systems_pbkdf2_by_both_routes_in_both_builds(self):
        """crypto_check.exe runs the program's PBKDF2 (services/cryptography.cpp)
        by the system's one call and by the route over CNG's HMAC that Windows
        Vista takes: each key is Python's PBKDF2-HMAC-SHA256 of the same
        inputs (RFC 7914's vectors among them), and two salts differ."""
        s = self.session()
        for build in (harness.WIN64_DIR, harness.WIN32_DIR):
            with self.subTest(build=build.name):
                result = s.run_console(build / "crypto_check.exe", timeout=180)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                lines = result.stdout.splitlines()
                keys = [line.split() for line in lines if line.startswith(("derive ", "hmac "))]
                self.assertEqual(len(keys), 6, result.stdout)
                for route, password, salt, rounds, key in keys:
                    expected = hashlib.pbkdf2_hmac("sha256", password.encode(), salt.encode(),
                                                   int(rounds), len(key) // 2).hex()
                    self.assertEqual(key, expected, f"{route} {password} {salt} {rounds}")
                self.assertIn("random 1", lines)


if __name__ == "__main__":
    harness.main()
