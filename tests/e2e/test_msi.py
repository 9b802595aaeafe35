"""The Windows Installer packages of the release (scripts/msi.sh, made by
scripts/package.sh): their tables as Windows Installer reads them, a build
that fails on anything wixl warns of, and, under Wine's msiexec in a fresh
prefix, installing, starting the installed program, replacing by a newer
version and by the other architecture, refusing an older version and
uninstalling without a trace."""

import shutil
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

import harness
import package_tools as pt
from harness import IDNO

NEEDS_WIN32 = True
NOTICE_TITLE = "Holdrim Disclaimer and Legal Notice."
EVENT_SOURCE = r"HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Holdrim2"
# Windows Installer's own exit codes; Wine's launcher passes the low byte.
ERROR_INSTALL_FAILURE = 1603
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
ARCHES = {
    # architecture: (Program Files folder property, summary template,
    #                component attributes, folder in the prefix)
    "x64": ("ProgramFiles64Folder", "x64;1033", 256, "Program Files"),
    "x86": ("ProgramFilesFolder", "Intel;1033", 0, "Program Files (x86)"),
}


def higher_version(version):
    major, minor, revision = version.split(".")
    return f"{major}.{minor}.{int(revision) + 1}"


class MsiTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        pt.require(["wixl", "msiinfo", "msibuild", "msiextract"],
                   [pt.dist_msi("x64"), pt.dist_msi("x86")])
        cls.version = harness.shown_version()

    def test_the_tables_of_both_packages(self):
        for arch, (program_files, template, attributes, _) in ARCHES.items():
            msi = pt.dist_msi(arch)
            with self.subTest(arch):
                props = {r["Property"]: r["Value"] for r in pt.msi_table(msi, "Property")}
                self.assertEqual(props["UpgradeCode"], pt.UPGRADE_CODE)
                self.assertEqual(props["ALLUSERS"], "1")
                self.assertEqual(props["ProductVersion"], self.version)
                self.assertEqual(props["ProductName"], "Holdrim2")
                summary = subprocess.run(["msiinfo", "suminfo", str(msi)], check=True,
                                         capture_output=True, text=True).stdout
                self.assertIn(f"Template: {template}\n", summary)

                dirs = {r["Directory"]: r for r in pt.msi_table(msi, "Directory")}
                self.assertEqual(dirs["INSTALLDIR"]["Directory_Parent"], program_files)
                self.assertEqual(dirs["INSTALLDIR"]["DefaultDir"], "Holdrim2")
                # A 32-bit component in the 64-bit package would be installed
                # into the 32-bit view of the registry and file system.
                components = pt.msi_table(msi, "Component")
                self.assertTrue(components)
                self.assertEqual({int(c["Attributes"]) & 256 for c in components}, {attributes})

                # A target that names a feature makes the shortcut advertised.
                [shortcut] = pt.msi_table(msi, "Shortcut")
                self.assertEqual((shortcut["Directory_"], shortcut["Name"], shortcut["Target"]),
                                 ("ProgramMenuFolder", "Holdrim2", "[#holdrim2.exe]"))

                registry = {r["Name"]: r for r in pt.msi_table(msi, "Registry")}
                self.assertEqual(set(registry), {"EventMessageFile", "TypesSupported"})
                for row in registry.values():
                    self.assertEqual(row["Root"], "2")  # HKLM
                    self.assertEqual(row["Key"].rstrip("\\"), EVENT_SOURCE[5:])
                self.assertEqual(registry["EventMessageFile"]["Value"], "#%[#holdrim2.exe]")
                self.assertEqual(registry["TypesSupported"]["Value"], "#7")

                # Older and the same version are replaced, newer ones refuse
                # this one.
                upgrade = {r["ActionProperty"]: r for r in pt.msi_table(msi, "Upgrade")}
                replaced, newer = upgrade["WIX_UPGRADE_DETECTED"], upgrade["WIX_DOWNGRADE_DETECTED"]
                self.assertEqual({replaced["UpgradeCode"], newer["UpgradeCode"]},
                                 {pt.UPGRADE_CODE})
                self.assertEqual((replaced["VersionMin"], replaced["VersionMax"],
                                  int(replaced["Attributes"]) & (512 | 2)), ("", self.version, 512))
                self.assertEqual((newer["VersionMin"], newer["VersionMax"],
                                  int(newer["Attributes"]) & (256 | 2)), (self.version, "", 2))
                conditions = [r["Condition"] for r in pt.msi_table(msi, "LaunchCondition")]
                self.assertEqual(conditions, ["NOT WIX_DOWNGRADE_DETECTED"])
                sequence = {r["Action"]: int(r["Sequence"])
                            for r in pt.msi_table(msi, "InstallExecuteSequence")}
                self.assertLess(sequence["FindRelatedProducts"], sequence["LaunchConditions"])
                self.assertLess(sequence["InstallValidate"], sequence["RemoveExistingProducts"])
                self.assertLess(sequence["RemoveExistingProducts"], sequence["InstallInitialize"])

            with self.subTest(f"{arch}: the packaged program"), \
                    tempfile.TemporaryDirectory() as work:
                subprocess.run(["msiextract", "-C", work, str(msi)], check=True,
                               capture_output=True, timeout=60)
                installed = list(Path(work).rglob("holdrim2.exe"))
                self.assertEqual(len(installed), 1, installed)
                # The same program as the zip's, signed or not.
                with zipfile.ZipFile(pt.DIST / f"holdrim2-{self.version}-windows.zip") as archive:
                    self.assertEqual(installed[0].read_bytes(),
                                     archive.read(f"holdrim2-{arch}.exe"))
                templates = sorted(p.relative_to(installed[0].parent).as_posix()
                                   for p in Path(work).rglob("*.adm[lx]"))
                in_tree = (harness.SOURCE_DIR / "policy" / "Holdrim2.admx").is_file()
                self.assertEqual(templates, ["policy/Holdrim2.admx",
                                             "policy/en-US/Holdrim2.adml"] if in_tree else [])

    def test_the_build_fails_on_a_warning_or_a_bad_version(self):
        with tempfile.TemporaryDirectory() as work:
            tree = Path(work)
            for part in ("scripts/msi.sh", "packaging/holdrim2.wxs", "resources/holdrim2.ico"):
                (tree / part).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(harness.SOURCE_DIR / part, tree / part)
            exe = harness.WIN64_DIR / "holdrim2.exe"
            script = tree / "scripts" / "msi.sh"
            done = pt.run([script, "x64", self.version, exe, tree / "good.msi"])
            self.assertEqual(done.returncode, 0, done.stderr)
            wxs = tree / "packaging" / "holdrim2.wxs"
            # wixl only warns of an attribute it does not know, and drops it.
            wxs.write_text(wxs.read_text().replace("<Package ", '<Package Platform="x64" ', 1))
            cases = [("an unknown attribute", "x64", self.version),
                     ("a version of two numbers", "x86", "2.0"),
                     ("an unknown architecture", "arm64", self.version)]
            for what, arch, version in cases:
                with self.subTest(what):
                    out = tree / f"{arch}-{version}.msi"
                    done = pt.run([script, arch, version, exe, out])
                    self.assertNotEqual(done.returncode, 0)
                    self.assertFalse(out.exists())
            self.assertIn("Platform", pt.run([script, "x64", self.version, exe,
                                              tree / "bad.msi"]).stderr)


class MsiInstallTest(harness.E2ETestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        pt.require(["wixl", "msiinfo", "msibuild"], [pt.dist_msi("x64"), pt.dist_msi("x86")])
        cls.version = harness.shown_version()

    def msiexec(self, s, action, msi, name):
        """wine msiexec /i|/x MSI /qn with a verbose log: (exit code, log)."""
        log = s.dir / f"{name}.log"
        # Wine's menu builder would copy the Start-menu shortcut into the
        # Linux desktop's menus, outside the prefix.
        env = dict(s.env, WINEDLLOVERRIDES=s.env["WINEDLLOVERRIDES"] + ";winemenubuilder.exe=d")
        done = subprocess.run(["wine", "msiexec", action, harness._windows_path(msi), "/qn",
                               "/l*v", harness._windows_path(log)],
                              env=env, cwd=str(s.dir), capture_output=True, timeout=180)
        text = log.read_text(encoding="utf-8", errors="replace") if log.exists() else ""
        return done.returncode, text

    def install(self, s, msi, name):
        code, log = self.msiexec(s, "/i", msi, name)
        self.assertEqual(code, 0, f"{name}: msiexec /i ended with {code}:\n{log[-3000:]}")

    def reg_query(self, s, key, *options, view=64):
        # Wine's reg.exe is the 32-bit one: /reg:64 shows the 64-bit view.
        return subprocess.run(["wine", "reg", "query", key, *options, f"/reg:{view}"],
                              env=s.env, cwd=str(s.dir), capture_output=True, text=True,
                              timeout=60).stdout

    def reg_value(self, s, key, name):
        """(type, data) of a registry value, or None when it or its key is missing."""
        for line in self.reg_query(s, key, "/v", name).splitlines():
            parts = line.split(None, 2)
            if len(parts) >= 2 and parts[0] == name:
                return parts[1], parts[2] if len(parts) > 2 else ""
        return None

    def products(self, s):
        """{product code: version} of the installed Holdrim2 products, as
        Programs and Features lists them (a 32-bit package's in the 32-bit
        view of the registry)."""
        found, key, values = {}, None, {}
        lines = (self.reg_query(s, UNINSTALL, "/s", view=64) + "\n"
                 + self.reg_query(s, UNINSTALL, "/s", view=32))
        for line in lines.splitlines() + [""]:
            if line.startswith("HKEY_"):
                key, values = line.rsplit("\\", 1)[1], {}
            elif line.strip() and key:
                parts = line.split(None, 2)
                values[parts[0]] = parts[2] if len(parts) > 2 else ""
            elif key and values.get("DisplayName") == "Holdrim2":
                found[key] = values.get("DisplayVersion")
        return found

    def product_code(self, msi):
        return {r["Property"]: r["Value"] for r in pt.msi_table(msi, "Property")}["ProductCode"]

    def files(self, s):
        drive = s.prefix / "drive_c"
        return {str(p.relative_to(drive)).lower() for p in drive.rglob("*")}

    def saved_registry(self, prefix):
        """The lines of a prefix's registry files that name the program."""
        return [line for name in ("system.reg", "user.reg")
                for line in (Path(prefix) / name).read_text(errors="replace").splitlines()
                if "holdrim2" in line.lower()]

    def installed(self, s, arch):
        return s.prefix / "drive_c" / ARCHES[arch][3] / "Holdrim2"

    def shortcuts(self, s):
        return [p for p in (s.prefix / "drive_c").rglob("Holdrim2.lnk")
                if "start menu" in str(p).lower()]

    def start_installed(self, s, arch):
        """Starts the installed program by its Windows path, as the Start
        menu would, checks where it runs from, and ends it through its
        notice's No."""
        windows_path = f"C:\\{ARCHES[arch][3]}\\Holdrim2\\holdrim2.exe"
        # The session's own program, so that the session ends it if the test fails.
        s.program = subprocess.Popen(["wine", windows_path], env=s.env, cwd=str(s.dir),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        box = s.msgbox(30)
        self.assertEqual(box["title"], NOTICE_TITLE)
        commands = [c[0].lower() for c in s.wine_processes("holdrim2.exe").values()]
        s.answer(IDNO)
        s.wait_exit(20)
        self.assertEqual(commands, [windows_path.lower()])
        self.assertEqual(s.wine_processes("holdrim2.exe"), {})

    def test_install_upgrade_refuse_and_uninstall(self):
        work = Path(tempfile.mkdtemp(prefix="msi-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        newer = work / f"holdrim2-{higher_version(self.version)}-x64.msi"
        done = pt.run([pt.SCRIPTS / "msi.sh", "x64", higher_version(self.version),
                       harness.WIN64_DIR / "holdrim2.exe", newer])
        self.assertEqual(done.returncode, 0, done.stderr)
        x64, x86 = pt.dist_msi("x64"), pt.dist_msi("x86")

        s = self.session()
        self.assertEqual(self.saved_registry(s.template), [])
        files_before = self.files(s)

        self.install(s, x64, "install-x64")
        self.assertEqual(self.products(s), {self.product_code(x64): self.version})
        self.assertTrue((self.installed(s, "x64") / "holdrim2.exe").is_file())
        # Windows puts it in the common Start menu; Wine in the user's.
        [shortcut] = self.shortcuts(s)
        link = shortcut.read_bytes()
        # A plain shortcut names its target; an advertised one carries a
        # Windows Installer descriptor (data block 0xA0000006) instead.
        self.assertNotIn(b"\x06\x00\x00\xa0", link)
        self.assertIn(b"holdrim2.exe", link.lower().replace(b"\0", b""))
        self.assertEqual(self.reg_value(s, EVENT_SOURCE, "EventMessageFile"),
                         ("REG_EXPAND_SZ", r"C:\Program Files\Holdrim2\holdrim2.exe"))
        self.assertEqual(self.reg_value(s, EVENT_SOURCE, "TypesSupported"), ("REG_DWORD", "0x7"))
        with self.step("the installed 64-bit program starts and ends"):
            self.start_installed(s, "x64")

        # The same version of the other architecture replaces it.
        self.install(s, x86, "install-x86")
        self.assertEqual(self.products(s), {self.product_code(x86): self.version})
        self.assertFalse(self.installed(s, "x64").exists())
        self.assertTrue((self.installed(s, "x86") / "holdrim2.exe").is_file())
        self.assertEqual(len(self.shortcuts(s)), 1)
        self.assertEqual(self.reg_value(s, EVENT_SOURCE, "EventMessageFile"),
                         ("REG_EXPAND_SZ", r"C:\Program Files (x86)\Holdrim2\holdrim2.exe"))
        with self.step("the installed 32-bit program starts and ends"):
            self.start_installed(s, "x86")

        # A newer version replaces it.
        self.install(s, newer, "upgrade")
        self.assertEqual(self.products(s), {self.product_code(newer): higher_version(self.version)})
        self.assertFalse(self.installed(s, "x86").exists())
        self.assertTrue((self.installed(s, "x64") / "holdrim2.exe").is_file())

        # An older version is refused and changes nothing.
        code, log = self.msiexec(s, "/i", x64, "downgrade")
        self.assertEqual(code, ERROR_INSTALL_FAILURE & 0xFF)
        self.assertIn("WIX_DOWNGRADE_DETECTED = {", log)
        self.assertEqual(self.products(s), {self.product_code(newer): higher_version(self.version)})
        self.assertTrue((self.installed(s, "x64") / "holdrim2.exe").is_file())

        code, log = self.msiexec(s, "/x", newer, "uninstall")
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(self.products(s), {})
        # Only Windows Installer's own cache folder, which every Windows has.
        self.assertEqual(sorted(self.files(s) - files_before - {"windows/installer"}), [])
        self.assertIsNone(self.reg_value(s, EVENT_SOURCE, "EventMessageFile"))
        # The wineserver writes the registry out as it ends.
        for command in (["wineserver", "-k"], ["wineserver", "-w"]):
            subprocess.run(command, env=s.env, capture_output=True, timeout=60)
        self.assertEqual(self.saved_registry(s.prefix), [])

if __name__ == "__main__":
    harness.main()
