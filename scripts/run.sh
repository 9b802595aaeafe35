#!/usr/bin/env bash
# Builds Holdrim2 and runs it; any arguments become its command line (a
# ready-set password).
#   Windows (MSYS2, MinGW, Cygwin): runs build/win64/holdrim2.exe directly.
#   Linux with a display: runs it under Wine in the prefix build/wine-prefix,
#     inside Wine's virtual desktop.
#   Linux with no display: runs it on a private Xvfb until it shows its first
#     window, saves a screenshot to build/screen.png and stops everything.
set -euo pipefail
cd "$(dirname "$0")/.."

case "$(uname -s)" in
  MINGW* | MSYS* | CYGWIN*)
    [[ -f build/win64/holdrim2.exe ]] || scripts/build.sh
    exec build/win64/holdrim2.exe "$@"
    ;;
esac

scripts/setup.sh
scripts/build.sh
prefix=build/wine-prefix
if [[ ! -d $prefix ]]; then
  echo "Making the Wine prefix $prefix (once; about 20 s)"
  python3 tests/e2e/harness.py make-prefix "$prefix"
fi

if [[ -n ${DISPLAY:-} ]]; then
  export WINEPREFIX=$PWD/$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [[ ${LANG:-} == *UTF-8* || ${LANG:-} == *utf8* ]] || export LANG=C.UTF-8
  exec wine build/win64/holdrim2.exe "$@"
fi

echo "No display: running holdrim2.exe on a private one"
python3 tests/e2e/harness.py first-screen "$prefix" build/screen.png "$@"
echo "Screenshot: $PWD/build/screen.png"
