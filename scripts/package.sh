#!/usr/bin/env bash
# Builds both programs and writes the release package:
#   dist/holdrim2-VERSION-windows.zip
#     holdrim2-x64.exe   64-bit Windows
#     holdrim2-x86.exe   32-bit Windows (also runs on 64-bit Windows)
#     README.txt         a short guide for Windows users
#     SHA256SUMS         the SHA-256 of the three files above
#   dist/SHA256SUMS      the SHA-256 of the zip
# Each SHA256SUMS names only the files beside it, so that `sha256sum -c
# SHA256SUMS` checks it where it is: in dist/, and in the unpacked zip.
# The same commit gives the same bytes: the programs carry no link time, and
# the zip's entries are sorted, with a fixed date and fixed attributes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
# The version the program shows, as the build has it from project() in
# CMakeLists.txt (the unit tests check that About says the same).
version=$(cat build/win64/version.txt)
[[ $version == "$(cat build/win32/version.txt)" ]] || {
  echo "package.sh: build/win64 and build/win32 are of different versions" >&2; exit 1; }
mkdir -p dist
python3 - "$version" <<'PY'
import hashlib
import sys
import zipfile
from pathlib import Path

version = sys.argv[1]
files = {
    "holdrim2-x64.exe": Path("build/win64/holdrim2.exe").read_bytes(),
    "holdrim2-x86.exe": Path("build/win32/holdrim2.exe").read_bytes(),
    # Notepad on older Windows wants CR LF.
    "README.txt": Path("docs/README-windows.txt").read_text(encoding="utf-8")
                  .replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"),
}


def sums(named):
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n"
                   for name, data in sorted(named.items())).encode("ascii")


files["SHA256SUMS"] = sums(files)
zip_path = Path(f"dist/holdrim2-{version}-windows.zip")
with zipfile.ZipFile(zip_path, "w") as archive:
    for name in sorted(files):
        entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 0  # MS-DOS: no Unix owner or mode bits
        entry.external_attr = 0x20  # the archive attribute only
        archive.writestr(entry, files[name], compresslevel=9)
outside = {zip_path.name: zip_path.read_bytes()}
Path("dist/SHA256SUMS").write_bytes(sums(outside))
print(f"{zip_path}\n" + sums(outside).decode("ascii"), end="")
PY
