#!/usr/bin/env bash
# Builds the logic and its unit tests natively, and holdrim2.exe for 64-bit
# and 32-bit Windows with mingw-w64 gcc, each from its preset in
# CMakePresets.json. The 64-bit programs are also built with clang, only to
# catch code that one of the two compilers refuses; warnings are errors.
#   build/native/          logic library, unit tests, ctest tree
#   build/win64/holdrim2.exe
#   build/win32/holdrim2.exe
#   build/clang-win64/     the same programs built with clang (not run)
#   build/clang-cl-check/  the program's sources compiled by clang-cl with the
#                         Visual Studio presets' options, not linked
#                         (cmake/clang-cl-check.cmake); -x86 the same, 32-bit
#   build/native-asan/    the logic and its unit tests again, built by clang
#                         with AddressSanitizer and UndefinedBehaviorSanitizer,
#                         and the fuzz targets (tests/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

presets=(win64 win32 clang-win64 clang-cl-check clang-cl-check-x86 native native-asan win64-debug)
for preset in "${presets[@]}"; do
  # Configuring again is cheap and picks up directories added since.
  cmake --preset "$preset" >/dev/null
done
for preset in "${presets[@]}"; do
  cmake --build --preset "$preset" -j "$jobs"
done
