#!/usr/bin/env bash
# Builds both programs and writes the release package:
#   dist/holdrim2-VERSION-windows.zip
#     holdrim2-x64.exe   64-bit Windows
#     holdrim2-x86.exe   32-bit Windows (also runs on 64-bit Windows)
#     README.txt         a short guide for Windows users
#     SHA256SUMS         the SHA-256 of the three files above
#   dist/holdrim2-VERSION-x64.msi, dist/holdrim2-VERSION-x86.msi
#                        the Windows Installer packages (scripts/msi.sh)
#   dist/SIGNATURES      whether each program and package is signed, by whom
#   dist/SHA256SUMS      the SHA-256 of the zip, the MSIs and SIGNATURES
# Each SHA256SUMS names only the files beside it, so that `sha256sum -c
# SHA256SUMS` checks it where it is: in dist/, and in the unpacked zip.
# The same commit gives the same zip: the programs carry no link time, and
# the zip's entries are sorted, with a fixed date and fixed attributes.
# With a key given (scripts/sign.sh) the programs are signed before they are
# packed and the MSIs after they are built; every signature is verified, and
# a failure leaves dist/ as it was.
#   scripts/package.sh [--no-build] [--out DIR]
# --no-build packages the programs already built; --out writes DIR, not dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=yes
out=dist
while (($#)); do
  case $1 in
    --no-build) build=no ;;
    --out) out=${2:?--out needs a directory}; shift ;;
    *) echo "usage: scripts/package.sh [--no-build] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
[[ $build == yes ]] && scripts/build.sh
# The version the program shows, as the build has it from project() in
# CMakeLists.txt (the unit tests check that About says the same).
version=$(cat build/win64/version.txt)
[[ $version == "$(cat build/win32/version.txt)" ]] || {
  echo "package.sh: build/win64 and build/win32 are of different versions" >&2; exit 1; }
# Everything is made here first and moved to $out at the end.
stage=$(mktemp -d "${TMPDIR:-/tmp}/holdrim2-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# The programs under their packaged names, signed when a key is given.
stage_programs() {
  cp build/win64/holdrim2.exe "$stage/holdrim2-x64.exe"
  cp build/win32/holdrim2.exe "$stage/holdrim2-x86.exe"
  if scripts/sign.sh enabled; then
    scripts/sign.sh sign "$stage/holdrim2-x64.exe" "$stage/holdrim2-x86.exe"
  fi
}

# The Group Policy templates, when the tree has them: in the zip and in the
# MSIs' policy folder.
policy=
[[ -f policy/Holdrim2.admx ]] && policy=policy

# One MSI per architecture, each signed when a key is given.
build_msis() {
  local arch msis=()
  for arch in x64 x86; do
    scripts/msi.sh "$arch" "$version" "$stage/holdrim2-$arch.exe" \
      "$stage/holdrim2-$version-$arch.msi" $policy
    msis+=("$stage/holdrim2-$version-$arch.msi")
  done
  if scripts/sign.sh enabled; then
    scripts/sign.sh sign "${msis[@]}"
  fi
}

# dist/SIGNATURES: one line a file, "NAME: signed by SUBJECT; timestamped:
# yes|no" or "NAME: not signed".
record_signatures() {
  local name
  for name in holdrim2-x64.exe holdrim2-x86.exe "holdrim2-$version-x64.msi" \
              "holdrim2-$version-x86.msi"; do
    echo "$name: $(scripts/sign.sh describe "$stage/$name")"
  done >"$stage/SIGNATURES"
}

# The zip, and SHA256SUMS beside it.
write_zip() {
python3 - "$version" "$stage" "$policy" <<'PY'
import hashlib
import sys
import zipfile
from pathlib import Path

version = sys.argv[1]
stage = Path(sys.argv[2])
files = {
    "holdrim2-x64.exe": (stage / "holdrim2-x64.exe").read_bytes(),
    "holdrim2-x86.exe": (stage / "holdrim2-x86.exe").read_bytes(),
    # Notepad on older Windows wants CR LF.
    "README.txt": Path("docs/README-windows.txt").read_text(encoding="utf-8")
                  .replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"),
}
if sys.argv[3]:
    for name in ("Holdrim2.admx", "en-US/Holdrim2.adml"):
        files["policy/" + name] = (Path(sys.argv[3]) / name).read_bytes()


def sums(named):
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n"
                   for name, data in sorted(named.items())).encode("ascii")


files["SHA256SUMS"] = sums(files)
zip_path = stage / f"holdrim2-{version}-windows.zip"
with zipfile.ZipFile(zip_path, "w") as archive:
    for name in sorted(files):
        entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 0  # MS-DOS: no Unix owner or mode bits
        entry.external_attr = 0x20  # the archive attribute only
        archive.writestr(entry, files[name], compresslevel=9)
outside = {zip_path.name: zip_path.read_bytes()}
for name in (f"holdrim2-{version}-x64.msi", f"holdrim2-{version}-x86.msi", "SIGNATURES"):
    outside[name] = (stage / name).read_bytes()
(stage / "SHA256SUMS").write_bytes(sums(outside))
PY
}

# Into $out: the zip, the MSIs, SIGNATURES and SHA256SUMS.
publish() {
  local names=("holdrim2-$version-windows.zip" "holdrim2-$version-x64.msi"
               "holdrim2-$version-x86.msi" SIGNATURES SHA256SUMS) name
  mkdir -p "$out"
  for name in "${names[@]}"; do
    cp "$stage/$name" "$out/$name.new"
  done
  for name in "${names[@]}"; do
    mv "$out/$name.new" "$out/$name"
    echo "$out/$name"
  done
  cat "$out/SIGNATURES" "$out/SHA256SUMS"
}

stage_programs
build_msis
record_signatures
write_zip
publish
