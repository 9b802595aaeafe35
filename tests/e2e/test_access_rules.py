"""The access rules of the program's two processes, as another program of the
user reads them: the program and its watchdog, and every thread of each, let
the user (and the object's owner, through the Owner Rights entry that
replaces the owner's implicit rights) wait on them and query them, and
nothing that ends, suspends, reads, writes or takes them over, nor rewrite
the rules to give that back; the system's own account keeps every right.

Wine keeps the rules and checks them when a process is opened, so the
driver is refused the rights to end the program or read its memory; it does
not know the Owner Rights entry, so the driver, the owner, could still
rewrite them there (which its fault commands do)."""

import harness
from harness import wait_until
from gestures import lock_by_click

PASSWORD = "pw"
SYSTEM = "S-1-5-18"
OWNER_RIGHTS = "S-1-3-4"
SYNCHRONIZE = 0x00100000
READ_CONTROL = 0x00020000
WRITE_DAC = 0x00040000
WRITE_OWNER = 0x00080000
# Terminate, create thread, VM operation, read and write, duplicate handles,
# create a process (which naming the program as another's parent needs), set
# quota and information, suspend and resume.
PROCESS_DENIED = (0x0001 | 0x0002 | 0x0008 | 0x0010 | 0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x0200
                  | 0x0800)
# Terminate, suspend, get and set context, set information, impersonate.
THREAD_DENIED = 0x0001 | 0x0002 | 0x0008 | 0x0010 | 0x0020 | 0x0100 | 0x0200
TAKE_BACK = WRITE_DAC | WRITE_OWNER


class AccessRulesTest(harness.E2ETestCase):
    def assert_guarded(self, what, user, described, denied, kept):
        rules = described["rules"]
        self.assertIsNotNone(rules, f"{what} has no access rules: anyone may do anything")
        by_sid = {}
        for rule in rules:
            self.assertIn("sid", rule, f"{what}: an entry of another kind: {rule}")
            self.assertTrue(rule["allow"], f"{what}: a deny entry: {rule}")
            by_sid[rule["sid"]] = by_sid.get(rule["sid"], 0) | rule["mask"]
        self.assertIn(OWNER_RIGHTS, by_sid, f"{what}: no Owner Rights entry")
        self.assertIn(user, by_sid, f"{what}: nothing for the user")
        for sid, mask in by_sid.items():
            if sid == SYSTEM:
                continue
            self.assertEqual(mask & (denied | TAKE_BACK), 0,
                             f"{what}: {sid} may 0x{mask & (denied | TAKE_BACK):x}")
            self.assertEqual(mask & kept, kept, f"{what}: {sid} may not even wait or read the rules")

    def test_the_program_and_its_watchdog_let_the_user_wait_and_query_and_nothing_more(self):
        s = self.session()
        s.launch(PASSWORD)
        s.accept_notice()
        lock_by_click(s)
        # The watchdog, which has its rules from the moment it exists.
        access = wait_until(lambda: (lambda a: a if len(a["processes"]) == 2 and any(
            rule.get("sid") == OWNER_RIGHTS for rule in a["processes"][1]["rules"] or ())
            else None)(s.drive("access")), 20, "the watchdog, with its rules set")
        user = access["user"]
        processes = access["processes"]
        for index, process in enumerate(processes):
            what = ("the program", "the watchdog")[index]
            self.assert_guarded(what, user, process, PROCESS_DENIED,
                                SYNCHRONIZE | READ_CONTROL | 0x1000)  # query limited
            opens = process["opens"]
            self.assertFalse(opens["terminate"] or opens["vm_read"], f"{what}: opened: {opens}")
            self.assertTrue(process["threads"], f"{what}: no thread seen")
            for thread in process["threads"]:
                self.assert_guarded(f"{what}'s thread {thread['tid']}", user, thread, THREAD_DENIED,
                                    SYNCHRONIZE | READ_CONTROL)


if __name__ == "__main__":
    harness.main()
