"""Group Policy and the event log as an administrator meets them: values
written with Wine's reg into the policy keys of the session's prefix (the
machine's and the user's) and what the program shows and does with them; the
records it writes, seen in Wine's relay trace of ReportEventW, whose
arguments carry each record's id and which Wine's eventlog channel prints the
inserts of."""

import os
import re
import signal
import subprocess

import harness
from gestures import bring_prompt, expand, lock_by_click, unlock_with
from harness import wait_until

PASSWORD = "Open-Sesame"
MACHINE = r"HKLM\Software\Policies\Holdrim2"
USER = r"HKCU\Software\Policies\Holdrim2"
MESSAGE = "Property of the lab: call 555-0100."
RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)


def reg_add(s, key, name, kind, data):
    """A policy value written as an administrator's tools write it, into the
    running session's registry."""
    done = subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"],
                          env=s.env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr


def swatch_colour(s):
    l, t, r, b = s.control("PICcolor")["rect"]
    return s.pixel((l + r) // 2, (t + b) // 2)


def wrong_attempt(s, typed):
    """A wrong password at the prompt: the box that answers it, closed."""
    bring_prompt(s)
    s.set_text("TXTpwd1", typed)
    s.click("CMDunlocksys")
    box = s.msgbox(10)
    s.answer(harness.IDOK)
    wait_until(lambda: s.window("msgbox") is None, 10, "the wrong-password box to close")
    return box


class PolicyTest(harness.E2ETestCase):
    def test_pinned_values_show_disabled_and_hold_at_the_lock(self):
        s = self.session()
        reg_add(s, MACHINE, "LockColor", "REG_DWORD", "0x000000ff")
        reg_add(s, USER, "WrongPasswordMessage", "REG_SZ", MESSAGE)
        reg_add(s, MACHINE, "ShowWrongPasswordMessage", "REG_DWORD", "1")
        reg_add(s, USER, "OfferLogoffNow", "REG_DWORD", "0")
        # The user's own is passed over for the machine's.
        reg_add(s, USER, "ShowWrongPasswordMessage", "REG_DWORD", "0")
        s.launch(PASSWORD)
        s.accept_notice()
        expand(s)
        c = s.controls()
        with self.step("the pinned controls disabled, showing what is pinned"):
            self.assertEqual({n: c[n]["enabled"] for n in (
                "CMDcolor", "PICcolor", "TXTmessage", "CHKmessage", "CMDlogoff", "CMDreboot",
                "CMDbmp", "OPTlogoff")},
                {"CMDcolor": False, "PICcolor": False, "TXTmessage": False,
                 "CHKmessage": False, "CMDlogoff": False, "CMDreboot": True, "CMDbmp": True,
                 "OPTlogoff": True})
            self.assertEqual(c["TXTmessage"]["text"], MESSAGE)
            self.assertTrue(c["CHKmessage"]["checked"])
            self.assertEqual(swatch_colour(s), RED)
            s.save_artifact("policy-panel")
        s.click("CMDcancel")
        lock_by_click(s)
        with self.step("the cover in the pinned colour, never applied by the user"):
            self.assertEqual(s.pixel(5, 5), RED)
            s.save_artifact("policy-cover")
        with self.step("a wrong password answered with the pinned message"):
            self.assertEqual(wrong_attempt(s, "not it")["text"], MESSAGE)
        unlock_with(s, PASSWORD)

    def test_a_value_of_the_wrong_type_is_passed_over_and_a_refresh_is_seen(self):
        s = self.session()
        reg_add(s, MACHINE, "LockColor", "REG_SZ", "red")  # no number: the user's policy holds
        reg_add(s, USER, "LockColor", "REG_DWORD", "0x00ff0000")
        s.launch(PASSWORD)
        s.accept_notice()
        lock_by_click(s)
        self.assertEqual(s.pixel(5, 5), BLUE)
        # Group Policy refreshed while locked: the cover takes the new colour.
        reg_add(s, MACHINE, "LockColor", "REG_DWORD", "0x0000ff00")
        s.drive("setting_change", "Policy")
        wait_until(lambda: s.pixel(5, 5) == GREEN, 10, "the cover in the refreshed colour")
        unlock_with(s, PASSWORD)
        # Taken away again: the swatch and its buttons are the user's once more.
        subprocess.run(["wine", "reg", "delete", MACHINE, "/f"], env=s.env, capture_output=True,
                       timeout=60, check=True)
        subprocess.run(["wine", "reg", "delete", USER, "/f"], env=s.env, capture_output=True,
                       timeout=60, check=True)
        s.drive("setting_change", "Policy")
        expand(s)
        self.assertTrue(s.control("CMDcolor")["enabled"])
        self.assertEqual(swatch_colour(s), (0, 0, 0))


# ReportEventW's id argument: the severity in the top bits over the id.
INFORMATION, WARNING, ERROR = 0x40000000, 0x80000000, 0xC0000000


def program_processes(s):
    return sorted(s.wine_processes())
CALL = re.compile(r"Call advapi32\.ReportEventW\(([0-9a-fA-F]+),([0-9a-fA-F]+),([0-9a-fA-F]+),"
                  r"([0-9a-fA-F]+),[0-9a-fA-F]+,([0-9a-fA-F]+),")


class EventLogTest(harness.E2ETestCase):
    REGISTRY = ((r"Software\Wine\Debug", "RelayInclude", "advapi32.ReportEventW"),)

    def test_a_lock_a_wrong_attempt_and_the_unlock_are_reported(self):
        s = self.session(registry=self.REGISTRY)
        trace = s.dir / "events.trace"
        s.launch(PASSWORD, debug="+relay,+eventlog", stderr=trace)
        s.accept_notice()

        def reported():
            return [(int(m.group(4), 16), int(m.group(2), 16), int(m.group(5), 16))
                    for m in CALL.finditer(trace.read_text(errors="replace"))]

        lock_by_click(s)
        wait_until(lambda: len(reported()) >= 1, 10, "the lock's record")
        wrong_attempt(s, "secret-guess")
        wait_until(lambda: len(reported()) >= 2, 10, "the wrong attempt's record")
        unlock_with(s, PASSWORD)
        wait_until(lambda: len(reported()) >= 3, 10, "the unlock's record")
        # (id, type, inserts): information 4, warning 2.
        self.assertEqual(reported(), [(INFORMATION | 2100, 4, 0), (WARNING | 2102, 2, 2),
                                      (INFORMATION | 2101, 4, 1)])
        text = trace.read_text(errors="replace")
        # The inserts, as Wine prints them: the counts, never what was typed.
        self.assertEqual(re.findall(r':eventlog:ReportEventW L"([^"]*)"', text), ["1", "1", "1"])
        self.assertNotIn("secret-guess", text)
        self.assertNotIn(PASSWORD, text.split("ReportEventW", 1)[1])

    def test_each_record_has_its_text_in_the_programs_message_table(self):
        """What Event Viewer shows for a record: the program file's own message
        of that id (the source's EventMessageFile), its inserts in place; both
        builds alike."""
        s = self.session()
        for exe in ("win64", "win32"):
            path = harness._windows_path(getattr(harness, f"{exe.upper()}_DIR") / "holdrim2.exe")
            for event_id, inserts, text in (
                    (INFORMATION | 2100, (), "Holdrim2 locked the workstation."),
                    (WARNING | 2102, ("4", "2"), "A wrong password was given at the Holdrim2 lock. "
                     "Wrong passwords since the program started: 4; in a row: 2."),
                    (ERROR | 2124, ("3", "60"), "Holdrim2 or its watchdog was lost 3 times within "
                     "60 seconds while locked: no new copy is started in this lock; the copy "
                     "left keeps the lock up and asked for the system's own lock.")):
                with self.subTest(exe=exe, event_id=event_id & 0xFFFF):
                    got = s.drive("message_text", path, hex(event_id), *inserts)["text"]
                    self.assertEqual(got.rstrip("\r\n"), text)

    def test_the_watchdog_reports_the_program_it_lost_and_started_again(self):
        s = self.session(registry=self.REGISTRY)
        trace = s.dir / "watchdog.trace"
        s.launch(PASSWORD, debug="+relay,+eventlog", stderr=trace)
        s.accept_notice()
        program = wait_until(lambda: (lambda p: p[0] if len(p) == 1 else None)(
            program_processes(s)), 10, "the program's one process")
        lock_by_click(s)
        watchdog = wait_until(lambda: [p for p in program_processes(s) if p != program], 20,
                              "the watchdog")[0]
        os.kill(program, signal.SIGKILL)
        wait_until(lambda: [p for p in program_processes(s) if p not in (program, watchdog)], 20,
                   "the watchdog of the one that took the lock up")

        def ids():
            return [int(m.group(4), 16) for m in CALL.finditer(trace.read_text(errors="replace"))]

        # The watchdog takes the lock up itself: the program's loss and the
        # lock taken up again, and its lock's record, which comes with the
        # cover, before or after the two.
        wait_until(lambda: sorted(ids()[-3:]) == sorted([INFORMATION | 2100, WARNING | 2122,
                                                         INFORMATION | 2123]),
                   20, "the watchdog's records and the new lock's")
        self.assertIn(':eventlog:ReportEventW L"ended"', trace.read_text(errors="replace"))
        unlock_with(s, PASSWORD)


if __name__ == "__main__":
    harness.main()
