#!/usr/bin/env bash
# check-package.sh SOURCE_DIR WORK_DIR VERSION [COMPILER_LAUNCHER]
#
# Builds the Debian package as a player would (dpkg-buildpackage -us -uc -b)
# from a copy of the source tree in WORK_DIR, since dpkg-buildpackage writes
# into the tree and beside it, then checks it: lintian on the package and on
# the build's .changes with no error or warning, every file in Debian's games
# layout, the Depends, and the packaged command run from an unpacked copy.
# Skips (status 77) only where dpkg-buildpackage cannot run.
set -euo pipefail
src=$1
work=$2
version=$3
launcher=${4:-}
skip() { echo "SKIPPED: $*"; exit 77; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

command -v dpkg-buildpackage >/dev/null || skip "dpkg-buildpackage is not installed (scripts/ensure-deps.sh test installs it)"
[ "$(dpkg --print-architecture)" = amd64 ] || skip "the checks name the amd64 package; this machine builds $(dpkg --print-architecture)"
unmet=$(cd "$src" && dpkg-checkbuilddeps 2>&1) || skip "dpkg-buildpackage cannot run: $unmet"

# A fresh copy of what the repository holds, without any build folder.
rm -rf "$work"
tree=$work/kwintop-$version
mkdir -p "$tree"
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard | tar --null -cf - -T -) | tar -xf - -C "$tree"
else
  tar -C "$src" --exclude='./build*' --exclude=./.git --exclude='./obj-*' -cf - . | tar -xf - -C "$tree"
fi

# The test build's compiler cache, if it has one. Debhelper gives the build a
# HOME of its own, so the cache's folder is named before.
if [ -n "$launcher" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=$launcher CMAKE_C_COMPILER_LAUNCHER=$launcher
  if [ "$(basename "$launcher")" = ccache ] && [ -z "${CCACHE_DIR:-}" ]; then
    CCACHE_DIR=$("$launcher" -k cache_dir) && export CCACHE_DIR
  fi
fi
echo "building the package in $tree"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log" >&2
  echo "FAIL: dpkg-buildpackage, the whole log is $work/build.log" >&2
  exit 1
fi
deb=$work/kwintop_${version}-1_amd64.deb
changes=$work/kwintop_${version}-1_amd64.changes
[ -s "$deb" ] || { echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

# lintian: errors and warnings fail, info tags are shown.
for target in "$deb" "$changes"; do
  out=$(lintian --info "$target" 2>&1 | grep -v '^running with root privileges' || true)
  echo "lintian $(basename "$target"):${out:+$'\n'}${out:- clean}"
  ! grep -q '^[EW]:' <<<"$out" || fail "lintian reports errors or warnings on $(basename "$target")"
done

# Every file where Debian's games layout puts it, and nothing elsewhere.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print substr($6, 2)}' <<<"$listing")
echo "files:"
sed 's/^/  /' <<<"$files"
expect=(/usr/games/kwintop /usr/lib/games/kwintop/kwintop /usr/lib/games/kwintop/libkwintop-print.so
  /usr/lib/games/kwintop/libkwintop-stats.so
  /usr/share/games/kwintop/sounds/clap.wav /usr/share/games/kwintop/sounds/tada.wav
  /usr/share/games/kwintop/sounds/uhoh.wav /usr/share/man/man6/kwintop.6.gz
  /usr/share/applications/io.github.kwintop.Kwintop.desktop
  /usr/share/metainfo/io.github.kwintop.Kwintop.metainfo.xml /usr/share/doc/kwintop/copyright)
for size in 16 22 24 32 48 64 128 256; do
  expect+=("/usr/share/icons/hicolor/${size}x${size}/apps/kwintop.png")
done
for f in "${expect[@]}"; do
  grep -qxF "$f" <<<"$files" || fail "the package has no $f"
done
stray=$(grep -Ev '^/usr/(games/kwintop|lib/games/kwintop/|share/(games/kwintop/|applications/|metainfo/|icons/hicolor/|man/man6/|doc/kwintop/|lintian/overrides/kwintop$))' <<<"$files" || true)
[ -z "$stray" ] || fail "files outside the games layout:"$'\n'"$stray"
grep -q '^-rwxr-xr-x .* \./usr/games/kwintop$' <<<"$listing" || fail "/usr/games/kwintop is not executable"

# Depends: the shared libraries found by the scan, plus what the game opens
# while it runs and the design's fonts, which no scan can find.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ *(.*//')
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for p in libqt6widgets6 libqt6printsupport6 libqt6charts6 libc6 libpulse0 libsndfile1 qt6-wayland \
  fonts-liberation2 fonts-comfortaa fonts-dancingscript fonts-dejavu-core; do
  grep -qx "$p" <<<"$depends" || fail "Depends lacks $p"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q 'pulseaudio | pipewire-pulse' <<<"$recommends" || fail "Recommends lacks a sound server"
grep -q 'cups-client' <<<"$recommends" || fail "Recommends lacks cups-client"

# The packaged command from an unpacked copy: it finds the game and the
# sounds through the games layout's relative paths, and the menu entry names
# it where the package puts it.
root=$work/unpacked
dpkg-deb -x "$deb" "$root"
grep -qx 'Exec=/usr/games/kwintop' "$root/usr/share/applications/io.github.kwintop.Kwintop.desktop" \
  || fail "the menu entry does not run /usr/games/kwintop"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$root/usr/games/kwintop" --version 2>&1) \
  || fail "kwintop --version: exit status $?"
[ "$out" = "kwintop $version" ] || fail "kwintop --version printed '$out'"
# --version touches no file; a start without a display still makes the data
# folder and copies the sounds before the game says it has no display.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=xcb \
  timeout 20 "$root/usr/games/kwintop" >/dev/null 2>&1 || true
for f in clap.wav tada.wav uhoh.wav; do
  cmp -s "$root/usr/share/games/kwintop/sounds/$f" "$work/home/.local/share/kwintop/$f" \
    || fail "the command did not copy $f from /usr/share/games/kwintop/sounds into the data folder"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the package is $deb" >&2
  exit 1
fi
echo "package checks passed"
