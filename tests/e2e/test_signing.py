"""The release package's signing step (scripts/sign.sh, called by
scripts/package.sh) with a certificate authority made for the test: the
programs and the MSIs signed with a PFX and timestamped, or with a key in a
PKCS#11 token; what SIGNATURES records; and the faults that must stop it (a
byte changed after signing, the wrong authority, a wrong password, a
timestamp server that does not answer or whose authority is not trusted),
which leave no package behind."""

import os
import socket
import subprocess
import tempfile
import unittest
import zipfile
from pathlib import Path

import harness
import package_tools as pt

NEEDS_WIN32 = True
SIGNER = "/CN=Holdrim2 test signer"
SIGN_VARIABLES = [v for v in os.environ if v.startswith("HOLDRIM2_SIGN_")]


def flipped(path, at):
    """A copy of path beside it with one bit of the byte at offset `at` changed."""
    data = bytearray(path.read_bytes())
    data[at] ^= 0x01
    copy = path.with_name("tampered-" + path.name)
    copy.write_bytes(bytes(data))
    return copy


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        pt.require(["osslsigncode", "openssl", "softhsm2-util", "wixl", "msiinfo", "msiextract"],
                   [harness.WIN64_DIR / "holdrim2.exe", harness.WIN32_DIR / "holdrim2.exe"])
        cls._work = tempfile.TemporaryDirectory(prefix="holdrim2-signing-")
        cls.work = Path(cls._work.name)
        cls.ca = pt.ThrowawayCA(cls.work / "ca")
        cls.version = harness.shown_version()

    @classmethod
    def tearDownClass(cls):
        cls._work.cleanup()

    def env(self, **variables):
        """The environment without any signing setting of the caller's, plus these."""
        env = {k: v for k, v in os.environ.items() if k not in SIGN_VARIABLES}
        env.update({k: str(v) for k, v in variables.items()})
        return env

    def pfx(self, **changes):
        """The test's PFX, its password and its authority, with changes."""
        return self.env(**{"HOLDRIM2_SIGN_PFX": self.ca.pfx,
                           "HOLDRIM2_SIGN_PASSWORD_FILE": self.ca.password,
                           "HOLDRIM2_SIGN_CA": self.ca.ca, **changes})

    def package(self, env, name):
        out = self.work / name
        done = pt.run([pt.SCRIPTS / "package.sh", "--no-build", "--out", out], env=env,
                      cwd=harness.SOURCE_DIR, timeout=300)
        return done, out

    def verify(self, path, ca):
        return pt.run([pt.SCRIPTS / "sign.sh", "verify", path],
                      env=self.env(HOLDRIM2_SIGN_CA=ca, HOLDRIM2_SIGN_TSA_CA=self.ca.ca))

    def test_a_package_signed_with_a_pfx_and_timestamped(self):
        with pt.TimestampServer(self.ca) as tsa:
            done, out = self.package(self.pfx(HOLDRIM2_SIGN_TIMESTAMP=tsa.url,
                                              HOLDRIM2_SIGN_TSA_CA=self.ca.ca), "pfx")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(tsa.requests, 4)
        msis = [out / f"holdrim2-{self.version}-{arch}.msi" for arch in ("x64", "x86")]
        self.assertEqual((out / "SIGNATURES").read_text().splitlines(), [
            f"{name}: signed by {SIGNER}; timestamped: yes"
            for name in ["holdrim2-x64.exe", "holdrim2-x86.exe"] + [m.name for m in msis]])

        # Each signed file verifies against the authority on its own: the
        # programs as the zip and the MSIs hold them, and the MSIs.
        with zipfile.ZipFile(out / f"holdrim2-{self.version}-windows.zip") as archive:
            zipped = {n: archive.read(n) for n in ("holdrim2-x64.exe", "holdrim2-x86.exe")}
        for arch, msi in zip(("x64", "x86"), msis):
            extracted = self.work / f"extracted-{arch}"
            subprocess.run(["msiextract", "-C", str(extracted), str(msi)], check=True,
                           capture_output=True, timeout=60)
            [installed] = extracted.rglob("holdrim2.exe")
            self.assertEqual(installed.read_bytes(), zipped[f"holdrim2-{arch}.exe"], arch)
            for path in (installed, msi):
                with self.subTest(str(path.relative_to(self.work))):
                    self.assertEqual(self.verify(path, self.ca.ca).returncode, 0)
        self.assertIn(f"  {msis[0].name}\n", (out / "SHA256SUMS").read_text())

    def test_a_key_in_a_token_signs(self):
        token = self.ca.token()
        files = [self.work / "token-holdrim2.exe", self.work / "token-holdrim2.msi"]
        files[0].write_bytes((harness.WIN64_DIR / "holdrim2.exe").read_bytes())
        done = pt.run([pt.SCRIPTS / "msi.sh", "x64", self.version, files[0], files[1]])
        self.assertEqual(done.returncode, 0, done.stderr)
        env = self.env(HOLDRIM2_SIGN_CA=self.ca.ca, **token)
        done = pt.run([pt.SCRIPTS / "sign.sh", "sign", *files], env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        for path in files:
            described = pt.run([pt.SCRIPTS / "sign.sh", "describe", path], env=env).stdout
            self.assertEqual(described, f"signed by {SIGNER}; timestamped: no\n", path.name)

    def test_what_must_stop_it(self):
        signed_exe = self.work / "signed.exe"
        signed_exe.write_bytes((harness.WIN64_DIR / "holdrim2.exe").read_bytes())
        signed_msi = self.work / "signed.msi"
        pt.run([pt.SCRIPTS / "msi.sh", "x64", self.version, signed_exe, signed_msi])
        done = pt.run([pt.SCRIPTS / "sign.sh", "sign", signed_exe, signed_msi], env=self.pfx())
        self.assertEqual(done.returncode, 0, done.stderr)
        # The MSI's cabinet (it starts "MSCF") is one of the streams its
        # signature covers.
        cabinet = signed_msi.read_bytes().find(b"MSCF")
        self.assertGreater(cabinet, 0)
        cases = [
            ("a program changed after signing",
             flipped(signed_exe, signed_exe.stat().st_size // 3)),
            ("an MSI changed after signing", flipped(signed_msi, cabinet + 200)),
            ("a program never signed", harness.WIN64_DIR / "holdrim2.exe"),
        ]
        for what, path in cases:
            with self.subTest(what):
                done = self.verify(path, self.ca.ca)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn("does not verify", done.stderr)
        with self.subTest("signed, but under another authority"):
            self.assertNotEqual(self.verify(signed_exe, self.ca.other_ca).returncode, 0)

        wrong_password = self.work / "wrong-password.txt"
        wrong_password.write_text("not the password\n")
        # A port nothing listens on: bound, never listening.
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        self.addCleanup(closed.close)
        packages = [
            ("the wrong authority", self.pfx(HOLDRIM2_SIGN_CA=self.ca.other_ca)),
            ("a wrong password", self.pfx(HOLDRIM2_SIGN_PASSWORD_FILE=wrong_password)),
            ("no timestamp server", self.pfx(
                HOLDRIM2_SIGN_TIMESTAMP=f"http://127.0.0.1:{closed.getsockname()[1]}")),
            ("a PFX and a token key at once", self.pfx(HOLDRIM2_SIGN_PKCS11_KEY="pkcs11:object=x")),
        ]
        with pt.TimestampServer(self.ca) as tsa:
            # The timestamp's authority is the test's, not one the system trusts.
            packages.append(("a timestamp under an authority not trusted",
                             self.pfx(HOLDRIM2_SIGN_TIMESTAMP=tsa.url)))
            for i, (what, env) in enumerate(packages):
                with self.subTest(what):
                    done, out = self.package(env, f"failed-{i}")
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn("sign.sh: ", done.stderr)
                    self.assertFalse(out.exists(), "a package was written")

    def test_unsigned_unless_a_key_is_given(self):
        done, out = self.package(self.env(), "unsigned")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual({line.split(": ", 1)[1] for line in
                          (out / "SIGNATURES").read_text().splitlines()}, {"not signed"})


if __name__ == "__main__":
    harness.main()
