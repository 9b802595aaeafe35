#!/usr/bin/env bash
# Builds the logic and its unit tests natively, and holdrim2.exe for 64-bit
# and 32-bit Windows with mingw-w64.
#   build/native/          logic library, unit tests, ctest tree
#   build/win64/holdrim2.exe
#   build/win32/holdrim2.exe
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

configure() {  # dir [cmake args...]
  local dir=$1; shift
  # Configuring again is cheap and picks up directories added since. The
  # arguments count only the first time: CMake reads a toolchain file once
  # and warns about one given again.
  if [[ -f $dir/CMakeCache.txt ]]; then
    cmake -S . -B "$dir" >/dev/null
  else
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
}

configure build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
configure build/native
for dir in build/win64 build/win32 build/native; do
  cmake --build "$dir" -j "$jobs"
done
