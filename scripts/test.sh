#!/usr/bin/env bash
# Installs what is missing, builds everything and the release package, runs
# the logic's unit tests under the sanitizers and the bounded fuzz runs
# (build/native-asan), then the unit tests and the end-to-end tests
# (holdrim2.exe under Wine on virtual X displays) with ctest. It names each
# stage before it runs and ends with one line of totals for the whole run,
# "N passed, N failed". Its exit code is ctest's, or 1 when the build, the
# sanitized tests or the fuzz runs failed.
# Tests run nproc at a time, each end-to-end test with an X server of its
# own; CTEST_PARALLEL_LEVEL=N runs N at a time.
#
# The load mode, for faults that show only on a busy machine (docs/DEVELOPING.md):
#   HOLDRIM2_LOAD=1     the last stage runs with a busy loop on every core
#   HOLDRIM2_REPEAT=N   the last stage runs N times, and each test that failed
#                       is named with how many of the N runs it failed
#   HOLDRIM2_TESTS=RE   the last stage runs only the tests that RE names
#                       (ctest -R; the template prefix comes with any e2e test)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
load=${HOLDRIM2_LOAD:-0}
repeat=${HOLDRIM2_REPEAT:-1}
only=${HOLDRIM2_TESTS:-}
[[ $repeat =~ ^[1-9][0-9]*$ ]] || { echo "HOLDRIM2_REPEAT must be a number of runs, not '$repeat'" >&2; exit 2; }

passed=0 failed=0
counts=$(mktemp)
busy=() ticker=
finish() {
  local pid
  for pid in "${busy[@]}" $ticker; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}" $ticker; do wait "$pid" 2>/dev/null || true; done
  rm -f "$counts"
}
trap finish EXIT
trap 'exit 130' INT TERM

stage() { printf '\n=== %s ===\n' "$*"; }
totals() { printf '\n%d passed, %d failed\n' "$passed" "$failed"; }

# ctest with its result lines fitted to the terminal; adds the run's counts
# to the totals and leaves the names of the tests that failed in $failed_names.
run_ctest() {
  local status=0
  ctest "$@" | python3 scripts/ctest_output.py "$counts" || status=$?
  local p f
  { read -r p; read -r f; read -r failed_names; } <"$counts" || { p=0 f=1 failed_names=; }
  passed=$((passed + p)) failed=$((failed + f))
  return "$status"
}

stage "Setting up: the Debian packages the build and the tests need"
scripts/setup.sh
echo "All there."

stage "The build"
mkdir -p build
echo "Building the logic and its unit tests, holdrim2.exe for 64-bit and 32-bit Windows"
echo "(gcc and clang), the test programs and the release package: about 3 min on 15 cores"
echo "the first time, 10 or more on 2, seconds when little changed. The compilers' output"
echo "goes to build/build.log; a line every 30 s says how far it is."
started=$SECONDS
# The progress line: the last step ninja reported.
( while sleep 30; do
    step=$(grep -a '^\[[0-9]*/[0-9]*\]' build/build.log 2>/dev/null | tail -n 1 | cut -c1-60)
    echo "  still building after $((SECONDS - started)) s: ${step:-configuring}"
  done ) &
ticker=$!
if ! scripts/package.sh >build/build.log 2>&1; then
  tail -n 30 build/build.log
  echo "The build failed after $((SECONDS - started)) s; build/build.log has all of its output."
  totals
  exit 1
fi
kill "$ticker" 2>/dev/null || true
wait "$ticker" 2>/dev/null || true
ticker=
echo "Built in $((SECONDS - started)) s: build/win64/holdrim2.exe, build/win32/holdrim2.exe, dist/."

stage "Unit and fuzz tests under the sanitizers (build/native-asan)"
# A tree with no test to run (GoogleTest not found, say) fails here; it does
# not pass in silence.
if ! run_ctest --test-dir build/native-asan -L 'unit|fuzz' --no-tests=error --output-on-failure -j "$jobs"; then
  echo "The unit tests under the sanitizers or the fuzz runs failed (build/native-asan)."
  totals
  exit 1
fi

# Here a missing program, driver or tool is a failure, not a reason to skip.
export HOLDRIM2_E2E_REQUIRE=1
if [[ $load == 1 ]]; then
  for ((i = 0; i < $(nproc); i++)); do
    ( trap - INT TERM; while :; do :; done ) &
    busy+=($!)
  done
fi
declare -A failures=()
status=0
for ((run = 1; run <= repeat; run++)); do
  what="Unit and end-to-end tests (build/native)"
  ((repeat > 1)) && what+=", run $run of $repeat"
  [[ $load == 1 ]] && what+=", with ${#busy[@]} busy loops beside them"
  stage "$what"
  # Screenshots of failures from earlier runs would only mislead.
  rm -rf build/e2e/artifacts
  run_status=0
  run_ctest --test-dir build/native --no-tests=error --output-on-failure -j "$jobs" \
    ${only:+-R "$only"} || run_status=$?
  ((run_status == 0)) || status=$run_status
  for name in $failed_names; do failures[$name]=$((${failures[$name]:-0} + 1)); done
done
if ((repeat > 1)); then
  stage "Failures in $repeat runs"
  if ((${#failures[@]} == 0)); then
    echo "None: every test passed in all $repeat runs."
  else
    for name in "${!failures[@]}"; do
      echo "${failures[$name]} of $repeat runs failed: $name"
    done | sort -rn
  fi
fi
totals
exit "$status"
