#!/usr/bin/env bash
# Installs, through apt-get, whatever Debian packages the build, the game or
# the tests need and the machine does not have yet. Safe to run every time:
# when everything is present it only asks dpkg and returns.
#
#   scripts/ensure-deps.sh build   # compiler, Qt, sound libraries, fonts
#   scripts/ensure-deps.sh test    # the above plus Xvfb, a sound server,
#                                  # clang with libFuzzer, the Debian
#                                  # packaging tools, ...
#   scripts/ensure-deps.sh bench   # build, plus Xvfb and Xlib for bench/
set -euo pipefail

build_pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-charts-dev libqt6opengl6-dev
  libpulse-dev libsndfile1-dev libfontconfig-dev libxcb1-dev
  fonts-liberation2 fonts-comfortaa fonts-dancingscript fonts-dejavu-core
)
test_pkgs=(
  xvfb xauth xdotool imagemagick weston
  pulseaudio pulseaudio-utils
  poppler-utils
  desktop-file-utils appstream
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  clang libclang-rt-14-dev
  debhelper dpkg-dev fakeroot lintian
)
bench_pkgs=(
  xvfb libx11-dev libxtst-dev libxdamage-dev valgrind xdotool
)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  test) want+=("${test_pkgs[@]}") ;;
  bench) want+=("${bench_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Packages missing and neither root nor sudo available: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
