#!/usr/bin/env bash
# Builds Holdrim2 and runs it; any arguments become its command line (a
# ready-set password).
#   Windows (MSYS2, MinGW, Cygwin): runs build/win64/holdrim2.exe directly.
#   Linux with a display: runs it under Wine in the prefix build/wine-prefix,
#     inside Wine's virtual desktop.
#   Linux with no display: runs it on a private Xvfb until it shows its first
#     window, saves a screenshot to build/screen.png and stops everything.
#   Linux with no display and HOLDRIM2_VNC=PORT: runs it on a private Xvfb
#     that x11vnc shows on PORT of this machine's loopback (reach it with
#     ssh -L PORT:localhost:PORT and a VNC viewer), until the program ends.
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

run_wine() {
  export WINEPREFIX=$PWD/$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [[ ${LANG:-} == *UTF-8* || ${LANG:-} == *utf8* ]] || export LANG=C.UTF-8
  wine build/win64/holdrim2.exe "$@"
}

if [[ -n ${DISPLAY:-} ]]; then
  run_wine "$@"
  exit
fi

if [[ -n ${HOLDRIM2_VNC:-} ]]; then
  if ! command -v x11vnc >/dev/null; then
    echo "HOLDRIM2_VNC needs x11vnc (scripts/setup.sh installs it as root)" >&2
    exit 1
  fi
  exec {xvfb_out}< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
  xvfb=$!
  trap 'kill $xvfb ${vnc:-} 2>/dev/null' EXIT
  read -r -t 10 -u "$xvfb_out" number || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number
  exec {vnc_out}< <(exec x11vnc -display "$DISPLAY" -localhost -rfbport "$HOLDRIM2_VNC" \
    -forever -nopw 2>&1)
  vnc=$!
  while read -r -t 10 -u "$vnc_out" line && [[ $line != PORT=* ]]; do :; done
  [[ ${line:-} == "PORT=$HOLDRIM2_VNC" ]] ||
    { echo "x11vnc could not listen on port $HOLDRIM2_VNC" >&2; exit 1; }
  # The rest of x11vnc's log, read so that it never waits on a full pipe.
  cat <&"$vnc_out" >build/x11vnc.log &
  echo "Connect a VNC viewer to localhost:$HOLDRIM2_VNC (from elsewhere:" \
    "ssh -L $HOLDRIM2_VNC:localhost:$HOLDRIM2_VNC $(hostname))"
  status=0
  run_wine "$@" || status=$?
  # Wine's own processes end before their display does.
  wineserver -w || true
  exit "$status"
fi

echo "No display: running holdrim2.exe on a private one"
python3 tests/e2e/harness.py first-screen "$prefix" build/screen.png "$@"
echo "Screenshot: $PWD/build/screen.png"
