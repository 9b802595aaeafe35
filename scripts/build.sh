#!/usr/bin/env bash
# Builds the logic and its unit tests natively, and holdrim2.exe for 64-bit
# and 32-bit Windows with mingw-w64.
#   build/native/          logic library, unit tests, ctest tree
#   build/win64/holdrim2.exe
#   build/win32/holdrim2.exe
#   build/native-asan/    the logic and its unit tests again, built by clang
#                         with AddressSanitizer and UndefinedBehaviorSanitizer,
#                         and the fuzz targets (tests/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

configure() {  # dir [cmake args...]
  local dir=$1; shift
  # Configuring again is cheap and picks up directories added since.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

configure build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
configure build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
configure build/native
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
configure build/native-asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DHOLDRIM2_FUZZ=ON
for dir in build/win64 build/win32 build/native build/native-asan; do
  cmake --build "$dir" -j "$jobs"
done
