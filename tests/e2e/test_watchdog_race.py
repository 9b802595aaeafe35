"""The watchdog killed and then the program a moment later, while locked:
whatever the moment, no half-started copy of the program is left behind. What
is left is either nothing or a program that runs (covered) beside a watchdog
that runs."""

import os
import signal
import time

import harness
from harness import wait_until
from test_watchdog import REGISTRY, WatchdogCase

DELAYS_MS = (5, 10, 15, 20, 30)


class WatchdogThenProgramTest(WatchdogCase):
    def test_nothing_half_started_is_left_whatever_the_delay(self):
        for delay in DELAYS_MS:
            with self.step(f"the program killed {delay} ms after its watchdog"):
                s = self.session(registry=REGISTRY)
                _, program = self.start(s, f"d{delay}")
                watchdog = self.lock(s, program)
                os.kill(watchdog, signal.SIGKILL)
                time.sleep(delay / 1000)
                os.kill(program, signal.SIGKILL)
                wait_until(lambda: self._settled(s, program, watchdog), 20,
                           "nothing half-started left")
                s.stop()

    def _settled(self, s, *gone):
        """None while a copy is still starting; else what is left: nothing, or
        a covered program beside its watchdog."""
        left = [p for p in s.wine_processes() if p not in gone]
        if not left:
            return "nothing"
        if len(left) == 2 and self.covered(s):
            return "resumed"
        return None


if __name__ == "__main__":
    harness.main()
