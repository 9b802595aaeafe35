#!/usr/bin/env bash
# Installs what is missing, builds everything and the release package, runs
# the logic's unit tests under the sanitizers and the bounded fuzz runs
# (build/native-asan), then the unit tests and the end-to-end tests
# (holdrim2.exe under Wine on virtual X displays) with ctest. Its exit code is
# ctest's, or 1 when the sanitized tests or the fuzz runs failed.
# Tests run nproc at a time, each end-to-end test with an X server of its
# own; CTEST_PARALLEL_LEVEL=N runs N at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
scripts/setup.sh
# Builds everything and writes the release package, which the tests open.
scripts/package.sh >/dev/null
# A tree with no test to run (GoogleTest not found, say) fails here; it does
# not pass in silence.
if ! ctest --test-dir build/native-asan -L 'unit|fuzz' --no-tests=error --output-on-failure -j "$jobs"; then
  echo "The unit tests under the sanitizers or the fuzz runs failed (build/native-asan)." >&2
  exit 1
fi
# Here a missing program, driver or tool is a failure, not a reason to skip.
export HOLDRIM2_E2E_REQUIRE=1
# Screenshots of failures from earlier runs would only mislead.
rm -rf build/e2e/artifacts
exec ctest --test-dir build/native --no-tests=error --output-on-failure -j "$jobs"
