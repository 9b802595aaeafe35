"""The release package (scripts/package.sh) as a Windows user gets it: the
zip holds the two programs, README.txt and SHA256SUMS, with fixed dates and no
link time in the programs; each packaged program starts and shows its notice;
the program icon holds every size Explorer and the task switcher ask for."""

import hashlib
import os
import struct
import unittest
import zipfile

import harness
from harness import IDNO

NEEDS_WIN32 = True
DIST = harness.SOURCE_DIR / "dist"
NOTICE_TITLE = "Holdrim Disclaimer and Legal Notice."
NAMES = ["README.txt", "SHA256SUMS", "holdrim2-x64.exe", "holdrim2-x86.exe"]
ICON_SIZES = [16, 24, 32, 48, 256]


def package_path():
    return DIST / f"holdrim2-{harness.shown_version()}-windows.zip"


def pe_timestamp(data):
    """TimeDateStamp of a PE file's COFF header."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[offset:offset + 4] == b"PE\0\0"
    return struct.unpack_from("<I", data, offset + 8)[0]


def version_strings(data):
    """The StringFileInfo values of a PE file's version resource, by key."""
    values = {}
    for key in ("FileDescription", "OriginalFilename", "FileVersion", "ProductName"):
        pattern = (key + "\0").encode("utf-16-le")
        at = data.find(pattern)
        if at < 6:
            continue
        value_chars = struct.unpack_from("<H", data, at - 4)[0]  # wValueLength, in characters
        start = (at + len(pattern) + 3) & ~3  # the value starts on a 32-bit boundary
        values[key] = data[start:start + 2 * value_chars].decode("utf-16-le").rstrip("\0")
    return values


class PackageTest(harness.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.zip_path = package_path()
        if not cls.zip_path.is_file():
            message = f"{cls.zip_path} is missing: make it with scripts/package.sh"
            if os.environ.get("HOLDRIM2_E2E_REQUIRE") == "1":
                raise harness.HarnessError(message)
            raise unittest.SkipTest(message)

    def test_the_zip_holds_what_it_says_and_the_programs_start(self):
        with zipfile.ZipFile(self.zip_path) as archive:
            entries = archive.infolist()
            self.assertEqual([e.filename for e in entries], NAMES)
            self.assertEqual({e.date_time for e in entries}, {(1980, 1, 1, 0, 0, 0)})
            files = {e.filename: archive.read(e) for e in entries}

        listed = {}
        for line in files["SHA256SUMS"].decode("ascii").splitlines():
            digest, name = line.split("  ", 1)
            listed[name] = digest
        self.assertEqual(sorted(listed), [n for n in NAMES if n != "SHA256SUMS"])
        for name, digest in listed.items():
            self.assertEqual(hashlib.sha256(files[name]).hexdigest(), digest, name)
        readme = files["README.txt"].decode("utf-8")
        heading = f"Holdrim2 {harness.shown_version()} (beta) for Windows\r\n"
        self.assertTrue(readme.startswith(heading), readme.splitlines()[0])
        self.assertIn("\r\n", readme)
        self.assertIn("Get-FileHash", readme)
        for name in ("holdrim2-x64.exe", "holdrim2-x86.exe"):
            self.assertEqual(pe_timestamp(files[name]), 0, f"{name} carries a link time")
        # Task Manager and Explorer tell the two builds apart, and name the
        # file as the package does.
        for name, bits in (("holdrim2-x64.exe", "64-bit, x64"), ("holdrim2-x86.exe", "32-bit, x86")):
            strings = version_strings(files[name])
            self.assertEqual(strings.get("FileDescription"),
                             f"Holdrim2 workstation lock ({bits})", name)
            self.assertEqual(strings.get("OriginalFilename"), name)

        s = self.session()
        unpacked = s.dir / "package"
        unpacked.mkdir()
        for name, data in files.items():
            (unpacked / name).write_bytes(data)
        for name in ("holdrim2-x64.exe", "holdrim2-x86.exe"):
            with self.subTest(name):
                s.launch(exe=unpacked / name)
                box = s.msgbox(30)
                self.assertEqual(box["title"], NOTICE_TITLE)
                s.answer(IDNO)
                s.wait_exit(20)

            with self.subTest(f"{name}: the icon's images"):
                images = s.drive("icons", harness._windows_path(unpacked / name))["images"]
                self.assertEqual(sorted(i["width"] for i in images), ICON_SIZES)
                self.assertTrue(all(i["found"] and i["width"] == i["height"] for i in images))
                by_size = {i["width"]: i for i in images}
                # The window's own image: 32x32 in 16 colours.
                self.assertEqual((by_size[32]["colors"], by_size[32]["bits"]), (16, 4))
                self.assertTrue(by_size[256]["png"])
                self.assertFalse(any(i["png"] for i in images if i["width"] < 256))


if __name__ == "__main__":
    harness.main()
