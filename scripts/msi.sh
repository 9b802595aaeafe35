#!/usr/bin/env bash
# Builds the Windows Installer package of one architecture from
# packaging/holdrim2.wxs with wixl (Debian's msitools):
#   scripts/msi.sh x64|x86 VERSION PROGRAM.exe OUT.msi [POLICY_DIR]
# VERSION is major.minor.revision (build/<preset>/version.txt); POLICY_DIR,
# when given, holds Holdrim2.admx and en-US/Holdrim2.adml, installed to the
# program's folder under policy\. scripts/package.sh calls it for both
# architectures. Anything wixl writes to its error output (an unknown
# element or attribute is only a warning to it) fails the build.
set -euo pipefail
if (($# < 4 || $# > 5)); then
  echo "usage: scripts/msi.sh x64|x86 VERSION PROGRAM.exe OUT.msi [POLICY_DIR]" >&2
  exit 2
fi
arch=$1 version=$2 program=$3 out=$4 policy=${5:-}
[[ $arch == x64 || $arch == x86 ]] || { echo "msi.sh: no architecture $arch" >&2; exit 2; }
# Windows Installer compares the first three numbers only, each at most 255,
# 255 and 65535.
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || {
  echo "msi.sh: the version must be major.minor.revision, not '$version'" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$out")
# wixl looks a file's Source up under its working directory and takes no
# absolute path: every path goes in relative to the source tree.
relative() { realpath --relative-to="$root" "$1"; }
defines=(-D "Arch=$arch" -D "Version=$version" -D "Exe=$(relative "$program")"
         -D "Icon=resources/holdrim2.ico")
[[ -n $policy ]] && defines+=(-D "PolicyDir=$(relative "$policy")")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root"
if ! wixl -a "$arch" "${defines[@]}" -o "$work/out.msi" packaging/holdrim2.wxs \
     2>"$work/wixl.log" || [[ -s $work/wixl.log ]]; then
  echo "msi.sh: wixl failed or warned:" >&2
  cat "$work/wixl.log" >&2
  exit 1
fi
# wixl's major upgrade finds installed versions below this one only; the
# same version installed (the other architecture, or a rebuild) would stay
# beside it. VersionMaxInclusive (512) on that row makes it replaced too.
msiinfo export "$work/out.msi" Upgrade >"$work/Upgrade.idt"
python3 - "$work/Upgrade.idt" <<'PY'
import sys
path = sys.argv[1]
rows = open(path, newline="").read().split("\r\n")
changed = 0
for i, row in enumerate(rows[3:], 3):
    cells = row.split("\t")
    if len(cells) == 7 and cells[6] == "WIX_UPGRADE_DETECTED":
        cells[4] = str(int(cells[4]) | 512)
        rows[i] = "\t".join(cells)
        changed += 1
if changed != 1:
    sys.exit("msi.sh: no upgrade row of wixl's to change in the Upgrade table")
open(path, "w", newline="").write("\r\n".join(rows))
PY
(cd "$work" && msibuild out.msi -i Upgrade.idt)
mv "$work/out.msi" "$out"
