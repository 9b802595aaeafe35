"""Sleep and hibernation while locked, as far as Wine can show them (Wine
never sleeps: the power messages are sent to the program from outside): the
cover stays up through the sleep and the wake, the prompt goes back beneath
it with its box emptied, the program and its watchdog stay the ones they
were, neither taking the time asleep (both stopped, longer than either waits
for the other) for the other's freeze, and the password opens the lock
afterwards."""

import os
import signal
import time

import harness
from harness import wait_until
from test_watchdog import PASSWORD, REGISTRY, WatchdogCase, lock_calls

WM_POWERBROADCAST = 0x218
PBT_APMSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC = 0x4, 0x7, 0x12
# The time asleep: more than the longest silence after which either side
# takes the other for frozen (10 s, for a program that has not said it is
# up; 2.5 s otherwise).
ASLEEP_S = 12
# The watchdog looks about once a second.
WATCHDOG_FIRST_S = 1.5


class SleepTest(WatchdogCase):
    def power(self, s, event):
        answer = s.drive("send", "main", WM_POWERBROADCAST, event, 0)
        self.assertEqual(answer["result"], 1, "the power message was refused")

    def assert_asleep_or_woken(self, s, program, watchdog, system_locks):
        wait_until(lambda: s.window("main", visible=False), 5, "the prompt back beneath the cover")
        self.assertEqual(s.text("TXTpwd1"), "")
        wait_until(lambda: self.covered(s), 5, "the whole screen covered")
        self.assertEqual(s.spi_get(), 1)
        # Neither side took the other for lost: the same two processes, and
        # no call of the system's lock.
        self.assertEqual(sorted(s.wine_processes()), sorted([program, watchdog]))
        self.assertEqual(lock_calls(self.trace), system_locks)

    def test_the_lock_holds_through_a_sleep_and_the_prompt_goes_back(self):
        s = self.session(registry=REGISTRY)
        self.trace, program = self.start(s, "sleep")
        s.point_at_desktop()  # the pointer stays still from here on
        watchdog = self.lock(s, program)
        system_locks = lock_calls(self.trace)
        # The prompt up, a password half typed, as the owner left it.
        s.key("s")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        wait_until(lambda: s.text("TXTpwd1") == "s", 5, "the s in the box")

        self.power(s, PBT_APMSUSPEND)
        self.assert_asleep_or_woken(s, program, watchdog, system_locks)
        s.save_artifact("asleep")
        # Asleep, the whole machine stands still: the program and its
        # watchdog stopped together. At the wake the watchdog runs a moment
        # before the program does, and finds no beat newer than the sleep.
        for pid in (watchdog, program):
            os.kill(pid, signal.SIGSTOP)
        try:
            time.sleep(ASLEEP_S)  # the sleep itself, not a wait for something
            os.kill(watchdog, signal.SIGCONT)
            time.sleep(WATCHDOG_FIRST_S)  # the watchdog's head start
        finally:
            for pid in (program, watchdog):
                os.kill(pid, signal.SIGCONT)

        # Woken by the user: Windows sends both resumes, the automatic one
        # first. The prompt called up in between goes back too.
        self.power(s, PBT_APMRESUMEAUTOMATIC)
        s.key("x")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        self.power(s, PBT_APMRESUMESUSPEND)
        self.assert_asleep_or_woken(s, program, watchdog, system_locks)
        # Both watch on after the wake: the watchdog answers beats again, and
        # the two are still the ones they were.
        answers = s.drive("watchdog_answers")["answers"]
        wait_until(lambda: s.drive("watchdog_answers")["answers"] >= answers + 3, 15,
                   "three answers of the watchdog after the wake")
        self.assertEqual(sorted(s.wine_processes()), sorted([program, watchdog]))
        self.assertEqual(lock_calls(self.trace), system_locks)

        s.key("p")
        wait_until(lambda: s.window("main", visible=True), 10, "the prompt to come up")
        wait_until(lambda: s.text("TXTpwd1") == "p", 5, "the p in the emptied box")
        s.type_text(PASSWORD[1:])
        wait_until(lambda: s.text("TXTpwd1") == PASSWORD, 5, "the password in the box")
        s.key("Return")
        s.msgbox(10)
        s.answer(harness.IDOK)
        wait_until(lambda: s.window("lock") is None, 10, "FRMlock to close")
        self.assertEqual(s.spi_get(), 0)


if __name__ == "__main__":
    harness.main()
