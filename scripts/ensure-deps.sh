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
#   scripts/ensure-deps.sh debian13  # only debootstrap, for
#                                    # scripts/run-debian13-tests
#
# The names are those of Debian 12 and Debian 13 alike. Where a release
# numbers a package after its version, the name used is the release's own
# default, the one without a number (libclang-rt-dev is the run-time
# library of whichever clang the release's clang is). A name that a release
# only provides, through another package, counts as there when an installed
# package provides it (Debian 13's qt6-base-dev provides libqt6opengl6-dev).
set -euo pipefail

build_pkgs=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-wayland libgl-dev
  qt6-charts-dev libqt6opengl6-dev
  libpulse-dev libsndfile1-dev libfontconfig-dev libxcb1-dev
  fonts-liberation2 fonts-comfortaa fonts-dancingscript fonts-dejavu-core
)
test_pkgs=(
  xvfb xauth xdotool x11-utils imagemagick weston
  pulseaudio pulseaudio-utils
  poppler-utils
  desktop-file-utils appstream
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  clang libclang-rt-dev
  build-essential debhelper dpkg-dev fakeroot lintian
)
bench_pkgs=(
  xvfb libx11-dev libxtst-dev libxdamage-dev valgrind time xdotool
)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  test) want+=("${test_pkgs[@]}") ;;
  bench) want+=("${bench_pkgs[@]}") ;;
  debian13) want=(debootstrap) ;;
esac

# Every installed package, and every name an installed package provides.
declare -A present=()
while IFS='|' read -r status name provides; do
  [ "$status" = ii ] || continue
  present[$name]=1
  IFS=, read -ra provided <<<"$provides"
  for v in "${provided[@]}"; do
    v=${v%%(*}
    v=${v// /}
    [ -n "$v" ] && present[$v]=1
  done
done < <(dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' | sed 's/^\(..\) *|/\1|/')

missing=()
for p in "${want[@]}"; do
  [ -n "${present[$p]:-}" ] || missing+=("$p")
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
