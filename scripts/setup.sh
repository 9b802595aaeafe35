#!/usr/bin/env bash
# Installs what building, running and testing Holdrim2 needs on Debian.
# As root it installs whatever is missing; as anyone else it names the
# missing packages and stops.
set -euo pipefail

packages=(
  cmake ninja-build g++ make python3
  libgtest-dev
  # clang, with the sanitizer and fuzzer runtimes of Debian's default clang,
  # and lld: the sanitized build and the clang build for Windows; clang-cl
  # (clang-tools) with llvm-rc and llvm-lib (llvm): the Visual Studio path's
  # compile check.
  clang libclang-rt-dev lld clang-tools llvm
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 wine32:i386 fonts-wine
  xvfb xserver-xephyr xdotool x11-utils imagemagick x11vnc
  # The installer packages (wixl, msiinfo), their signing and its tests: a
  # key in a software token through its PKCS#11 module.
  wixl msitools osslsigncode libengine-pkcs11-openssl softhsm2 openssl
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Holdrim2 needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root (32-bit Wine needs: dpkg --add-architecture i386; apt-get update)." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
