"""What the tests of the release package's installers and signatures share:
the tools they need, the package's files, reading an MSI's tables, and a
throwaway certificate authority with a code-signing certificate, a PFX, a
key in a software token and a timestamp server of its own."""

import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import unittest
from pathlib import Path

import harness

DIST = harness.SOURCE_DIR / "dist"
SCRIPTS = harness.SOURCE_DIR / "scripts"
UPGRADE_CODE = "{DFEBDE88-EE6C-496D-9AFE-44CB1BAE8936}"
SOFTHSM_MODULES = [Path("/usr/lib/softhsm/libsofthsm2.so"),
                   Path("/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so")]


def require(tools=(), files=()):
    """Skips the test class when a tool or file is missing, or fails it
    under HOLDRIM2_E2E_REQUIRE=1."""
    missing = [t for t in tools if shutil.which(t) is None]
    missing += [f"{f} (make it with scripts/package.sh)" for f in files if not Path(f).is_file()]
    if missing:
        message = "needs: " + ", ".join(str(m) for m in missing)
        if os.environ.get("HOLDRIM2_E2E_REQUIRE") == "1":
            raise harness.HarnessError(message)
        raise unittest.SkipTest(message)


def dist_msi(arch):
    return DIST / f"holdrim2-{harness.shown_version()}-{arch}.msi"


def msi_table(msi, table):
    """The rows of one table of an MSI (msiinfo export), as dicts by column."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], check=True,
                          capture_output=True, text=True).stdout
    lines = text.replace("\r\n", "\n").rstrip("\n").split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def run(args, env=None, cwd=None, timeout=120):
    return subprocess.run([str(a) for a in args], env=env, cwd=cwd, capture_output=True,
                          text=True, timeout=timeout)


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True, timeout=60)


class ThrowawayCA:
    """A certificate authority made for one test run under directory:
    ca.pem; signer.pem/signer.key, a code-signing certificate it issued;
    signer.pfx with its password in password.txt; tsa.pem/tsa.key, a
    timestamping certificate; and other-ca.pem, an authority that issued
    none of them."""

    def __init__(self, directory):
        self.dir = Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        d = str(self.dir)
        for name, subject in (("ca", "Holdrim2 test CA"), ("other-ca", "Some other CA")):
            _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                     "-keyout", f"{name}.key", "-out", f"{name}.pem", "-subj", f"/CN={subject}",
                     "-addext", "basicConstraints=critical,CA:TRUE",
                     "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=d)
        self._issue("signer", "Holdrim2 test signer", "codeSigning")
        self._issue("tsa", "Holdrim2 test TSA", "critical,timeStamping")
        (self.dir / "password.txt").write_text("pfx password\n")
        _openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem",
                 "-certfile", "ca.pem", "-out", "signer.pfx", "-passout", "file:password.txt",
                 cwd=d)
        self.ca = self.dir / "ca.pem"
        self.other_ca = self.dir / "other-ca.pem"
        self.pfx = self.dir / "signer.pfx"
        self.password = self.dir / "password.txt"

    def _issue(self, name, subject, usage):
        d = str(self.dir)
        (self.dir / f"{name}.ext").write_text(
            "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
            f"extendedKeyUsage={usage}\n")
        _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key",
                 "-out", f"{name}.csr", "-subj", f"/CN={subject}", cwd=d)
        _openssl("x509", "-req", "-in", f"{name}.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-days", "1", "-extfile", f"{name}.ext",
                 "-out", f"{name}.pem", cwd=d)

    def token(self):
        """The signer's key in a fresh softhsm2 token: the environment that
        names it to scripts/sign.sh (module, key URI, chain, PIN file), with
        SOFTHSM2_CONF pointing at the token's own directory."""
        module = next((m for m in SOFTHSM_MODULES if m.is_file()), None)
        if module is None:
            raise harness.HarnessError("softhsm2's PKCS#11 module is missing (apt softhsm2)")
        tokens = self.dir / "tokens"
        tokens.mkdir(exist_ok=True)
        conf = self.dir / "softhsm2.conf"
        conf.write_text(f"directories.tokendir = {tokens}\nobjectstore.backend = file\n"
                        "log.level = ERROR\n")
        env = dict(os.environ, SOFTHSM2_CONF=str(conf))
        pin = "4711"
        _openssl("pkcs8", "-topk8", "-nocrypt", "-in", "signer.key", "-out", "signer.p8",
                 cwd=str(self.dir))
        for args in (["--init-token", "--free", "--label", "holdrim2", "--pin", pin,
                      "--so-pin", "0815"],
                     ["--import", str(self.dir / "signer.p8"), "--token", "holdrim2",
                      "--label", "signer", "--id", "01", "--pin", pin]):
            subprocess.run(["softhsm2-util", *args], env=env, check=True, capture_output=True,
                           timeout=60)
        (self.dir / "pin.txt").write_text(pin + "\n")
        return {"SOFTHSM2_CONF": str(conf),
                "HOLDRIM2_SIGN_PKCS11_MODULE": str(module),
                "HOLDRIM2_SIGN_PKCS11_KEY": "pkcs11:token=holdrim2;object=signer;type=private",
                "HOLDRIM2_SIGN_CERTS": str(self.dir / "signer.pem"),
                "HOLDRIM2_SIGN_PASSWORD_FILE": str(self.dir / "pin.txt")}


class TimestampServer:
    """An RFC 3161 timestamp server on 127.0.0.1 answering with the CA's
    timestamping certificate (openssl ts -reply); url while running."""

    def __init__(self, ca):
        self.ca = ca
        config = ca.dir / "tsa.cnf"
        config.write_text(
            "[ tsa ]\ndefault_tsa = tsa_config\n[ tsa_config ]\n"
            f"serial = {ca.dir / 'tsa.serial'}\ncrypto_device = builtin\n"
            "signer_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
            "digests = sha1, sha256, sha384, sha512\naccuracy = secs:1\n"
            "ess_cert_id_alg = sha256\n")
        (ca.dir / "tsa.serial").write_text("01\n")
        self.requests = 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers["Content-Length"]))
                with tempfile.TemporaryDirectory() as work:
                    (Path(work) / "q.tsq").write_bytes(query)
                    subprocess.run(
                        ["openssl", "ts", "-reply", "-config", str(config),
                         "-queryfile", "q.tsq", "-signer", str(ca.dir / "tsa.pem"),
                         "-inkey", str(ca.dir / "tsa.key"), "-chain", str(ca.ca),
                         "-out", "r.tsr"], cwd=work, check=True, capture_output=True,
                        timeout=30)
                    reply = (Path(work) / "r.tsr").read_bytes()
                server.requests += 1
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *args):
                pass

        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self._httpd.server_address[1]}"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(10)
