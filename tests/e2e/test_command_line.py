"""A password given on the command line leaves nothing of itself in the
command line that other programs read, its length included: once taken, the
process parameters' line (what a process list's command-line column shows)
is the program's name alone, its recorded length that of the name, and the
buffer holds nothing after it. The 32-bit program has a second, 64-bit, copy
of its process parameters (the one 64-bit programs are shown), cut the same
way. (Wine's Linux process keeps its own argument list, which no Windows
call reaches.)"""

import harness
from harness import wait_until

NEEDS_WIN32 = True
GIVEN = ("my", "long", "secret", "words")


class CommandLineTest(harness.E2ETestCase):
    def check(self, exe):
        s = self.session(exe=exe)
        s.launch(*GIVEN)
        s.accept_notice()
        wait_until(lambda: s.control("CMDlock")["enabled"], 10, "the password taken")
        # Read by the 64-bit driver: from the 32-bit program, its 64-bit copy.
        line = s.drive("cmdline")
        self.assertEqual(line["text"], f'"{harness._windows_path(s.exe)}"')
        self.assertLessEqual(len(line["after"]), 1, "the buffer's recorded end tells a length")
        self.assertEqual(line["after"].strip("\0"), "")

    def test_the_line_others_read_is_the_program_name_alone(self):
        self.check("win64")

    def test_the_32_bit_programs_64_bit_line_is_the_program_name_alone_too(self):
        self.check("win32")


if __name__ == "__main__":
    harness.main()
