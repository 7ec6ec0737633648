#!/usr/bin/env bash
# Installs the Debian packages the build, the Wine runtime and the tests need; quick when all are there.
#   install-packages.sh          what ./run build and ./run test need
#   install-packages.sh vm32     what the 32-bit guest of ./run test32 needs besides (scripts/vm32/)
set -euo pipefail

if [ "${1:-}" = vm32 ]; then
  # QEMU, a static shell for the guest's initramfs, and mkfs.ext4 for its disk image.
  packages=(qemu-system-x86 busybox-static e2fsprogs)
else
  packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32
    binutils-mingw-w64-i686
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine32:i386 wine64 xvfb xserver-xorg-video-dummy libxinerama1:i386 xauth x11-utils imagemagick
    fonts-ipafont-gothic locales procps file python3
    wixl msitools fp-utils
  )
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}; [ "$arch" = "$p" ] && arch=
  if [ -n "$arch" ]; then q="$name:$arch"; else q="$name"; fi
  dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The build's scripts run with the Japanese locale (wine-env.sh): it is made as soon as the
# package that makes it is there.
make_locale() { [ "${1:-}" = vm32 ] || "$(dirname "$0")/make-locale.sh"; }
if [ ${#missing[@]} -eq 0 ]; then
  make_locale "${1:-}"
  exit 0
fi

SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
echo "installing: ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
# Another install on the same machine holds dpkg's lock for a while: wait for it, within a bound.
lock=(-o DPkg::Lock::Timeout=600)
$SUDO apt-get "${lock[@]}" update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
make_locale "${1:-}"
