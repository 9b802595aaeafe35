"""The release package (scripts/package.sh) as a Windows user gets it: the
zip holds the two programs, README.txt and SHA256SUMS (and the Group Policy
templates when the tree has them), with fixed dates and no
link time in the programs; each SHA256SUMS checks with sha256sum -c where it
sits, in dist/ and in the unpacked zip; the version resource says the version
as Windows writes it; each packaged program starts and shows its notice; the
program icon holds every size Explorer and the task switcher ask for."""

import os
import struct
import subprocess
import unittest
import zipfile

import harness
from harness import IDNO

NEEDS_WIN32 = True
DIST = harness.SOURCE_DIR / "dist"
NOTICE_TITLE = "Holdrim Disclaimer and Legal Notice."
NAMES = ["README.txt", "SHA256SUMS", "holdrim2-x64.exe", "holdrim2-x86.exe"]
# The Group Policy templates, when the tree has them.
if (harness.SOURCE_DIR / "policy" / "Holdrim2.admx").is_file():
    NAMES += ["policy/Holdrim2.admx", "policy/en-US/Holdrim2.adml"]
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


def fixed_versions(data):
    """The file and product versions of a PE file's VS_FIXEDFILEINFO, as
    "a.b.c.d"."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    assert at >= 0, "no VS_FIXEDFILEINFO"
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls)


def sha256sum_check(folder):
    """sha256sum -c SHA256SUMS run in `folder`: its output, or a failure."""
    run = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=folder,
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, f"sha256sum -c in {folder}:\n{run.stdout}{run.stderr}"
    return run.stdout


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

        # Beside the zip, SHA256SUMS names the zip, the MSIs and SIGNATURES:
        # every file it names is there.
        version = harness.shown_version()
        beside = sorted([self.zip_path.name, f"holdrim2-{version}-x64.msi",
                         f"holdrim2-{version}-x86.msi", "SIGNATURES"])
        self.assertEqual(sha256sum_check(DIST), "".join(f"{n}: OK\n" for n in beside))
        readme = files["README.txt"].decode("utf-8")
        heading = f"Holdrim2 {harness.shown_version()} (beta) for Windows\r\n"
        self.assertTrue(readme.startswith(heading), readme.splitlines()[0])
        self.assertIn("\r\n", readme)
        self.assertIn("Get-FileHash", readme)
        for name in ("policy/Holdrim2.admx", "policy/en-US/Holdrim2.adml"):
            self.assertEqual(files[name], (harness.SOURCE_DIR / name).read_bytes(), name)
        for name in ("holdrim2-x64.exe", "holdrim2-x86.exe"):
            self.assertEqual(pe_timestamp(files[name]), 0, f"{name} carries a link time")
        # Task Manager and Explorer tell the two builds apart, and name the
        # file as the package does.
        for name, bits in (("holdrim2-x64.exe", "64-bit, x64"), ("holdrim2-x86.exe", "32-bit, x86")):
            strings = version_strings(files[name])
            self.assertEqual(strings.get("FileDescription"),
                             f"Holdrim2 workstation lock ({bits})", name)
            self.assertEqual(strings.get("OriginalFilename"), name)
            # Windows writes a file's version with four numbers: 2.0.1 is 2.0.1.0.
            four = harness.shown_version() + ".0"
            self.assertEqual(strings.get("FileVersion"), four, name)
            self.assertEqual(fixed_versions(files[name]), (four, four), name)

        s = self.session()
        unpacked = s.dir / "package"
        unpacked.mkdir()
        for name, data in files.items():
            (unpacked / name).parent.mkdir(parents=True, exist_ok=True)
            (unpacked / name).write_bytes(data)
        # Inside the zip, SHA256SUMS names every other file of it.
        self.assertEqual(sha256sum_check(unpacked),
                         "".join(f"{n}: OK\n" for n in NAMES if n != "SHA256SUMS"))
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
