"""handle_check.exe checks UniqueHandle (win32/handle.h) under Wine, in both
builds: every handle closed exactly once by its last owner, put() and
release(), and the last error kept across a close."""

import harness

NEEDS_WIN32 = True


class HandleTest(harness.E2ETestCase):
    def test_unique_handle_in_both_builds(self):
        s = self.session()
        for build in (harness.WIN64_DIR, harness.WIN32_DIR):
            with self.subTest(build=build.name):
                result = s.run_console(build / "handle_check.exe", timeout=60)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("failed 0", result.stdout)


if __name__ == "__main__":
    harness.main()
