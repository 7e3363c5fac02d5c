#!/usr/bin/env bash
# check-install.sh BUILD_DIR SOUNDS_DIR
#
# Installs the build into a temporary prefix and checks what lands there: the
# files in their usual places, the desktop entry and AppStream metadata as
# the validators see them, and the "kwintop" command, which must make the
# player's data folder, put the sounds there without overwriting any, and
# start the game inside it. The installed command answers --help and
# --version without a display.
set -euo pipefail
build=$1
sounds=$2
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

app_id=io.github.kwintop.Kwintop
for f in bin/kwintop libexec/kwintop/kwintop; do
  [ -x "$prefix/$f" ] || fail "$f is missing or not executable"
done
# The game loads its print library from beside itself at the first print.
[ -s "$prefix/libexec/kwintop/libkwintop-print.so" ] || fail "libexec/kwintop/libkwintop-print.so is missing"
# And its statistics window, with the charts, at the first request.
[ -s "$prefix/libexec/kwintop/libkwintop-stats.so" ] || fail "libexec/kwintop/libkwintop-stats.so is missing"
for f in clap.wav tada.wav uhoh.wav; do
  cmp -s "$sounds/$f" "$prefix/share/kwintop/sounds/$f" || fail "share/kwintop/sounds/$f differs from the built one"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/kwintop.png" ] || fail "no ${size}x${size} icon"
done
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate"
# Pedantic hints may stay (the id's capital letter is the desktop file name's);
# errors, warnings and infos may not, but for two findings, each with its
# reason:
# - url-homepage-missing (AppStream 1.0, Debian 13): Kwintop has no public web
#   site, and an address that leads nowhere would mislead a software centre's
#   reader more than none (the package's lintian override says the same);
# - unknown-tag developer (AppStream 0.16, Debian 12): the developer element
#   is AppStream 1.0's, which asks for it; the older validator does not know it.
accepted=': (url-homepage-missing|unknown-tag developer)$'
appstream_check() {
  local what=$1 out status=0 bad
  shift
  out=$(appstreamcli "$@" 2>&1) || status=$?
  bad=$(grep -E '^ *[EWI]:' <<<"$out" | grep -Ev "$accepted" || true)
  [ -z "$bad" ] || fail "appstreamcli $what: $bad"
  # A failure with nothing but accepted findings is theirs; one without any
  # finding is something else (an unreadable file, a broken tree).
  [ "$status" -eq 0 ] || grep -qE '^ *[EW]:' <<<"$out" || fail "appstreamcli $what: $out"
}
appstream_check "validate --pedantic" validate --pedantic --no-net "$metainfo"
# The tree as a software centre reads it: metadata, desktop entry and icon together.
appstream_check validate-tree validate-tree --no-net "$prefix"
# By its full path, so the entry starts without the prefix's bin/ on PATH.
grep -qxF "Exec=$prefix/bin/kwintop" "$desktop" || fail "the desktop entry does not run the installed command: $(grep ^Exec= "$desktop")"
grep -qx 'StartupWMClass=io.github.kwintop.Kwintop' "$desktop" || fail "the desktop entry does not name the windows' class"
grep -qx 'Icon=kwintop' "$desktop" || fail "the desktop entry names another icon"

[ -s "$prefix/share/man/man6/kwintop.6" ] || fail "no manual page share/man/man6/kwintop.6"

# --version and --help through the installed command answer without a
# display: on the xcb platform with no DISPLAY the game would abort if it
# built its application first.
for option in --version --help; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/options" QT_QPA_PLATFORM=xcb \
    timeout 20 "$prefix/bin/kwintop" "$option" 2>"$tmp/options.err") || fail "kwintop $option: exit status $?: $(cat "$tmp/options.err")"
  case $option in
    --version) [ "$out" = "kwintop 9.3.3" ] || fail "kwintop --version printed '$out'" ;;
    --help) [ "$(echo "$out" | head -n1)" = "Usage: kwintop [--help | --version]" ] || fail "kwintop --help printed '$out'" ;;
  esac
done

game_args=()
# run_command NAME DATA_FOLDER [VAR=VALUE...]: starts the installed command
# from an unrelated folder, waits until the game has written its settings
# file (the dice board's load does, hidden behind the start-up window) and
# checks where it runs.
run_command() {
  local name=$1 folder=$2
  shift 2
  mkdir -p "$tmp/elsewhere"
  (cd "$tmp/elsewhere" && exec env -u XDG_DATA_HOME HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" \
    XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen "$@" "$prefix/bin/kwintop" "${game_args[@]}" >"$tmp/$name.log" 2>&1) &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 200); do
    [ -e "$folder/kwintop.cfg" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "$folder/kwintop.cfg" ]; then
    fail "$name: the game never wrote $folder/kwintop.cfg"
    cat "$tmp/$name.log" >&2
  else
    [ "$(readlink -f /proc/$pid/cwd)" = "$(readlink -f "$folder")" ] || fail "$name: the game runs in $(readlink /proc/$pid/cwd)"
    [ "$(readlink -f /proc/$pid/exe)" = "$(readlink -f "$prefix/libexec/kwintop/kwintop")" ] || fail "$name: not the installed game"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

mkdir -p "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"

# A first start with nothing set: ~/.local/share/kwintop with all three sounds.
# An argument the game does not know is ignored.
folder=$tmp/home/.local/share/kwintop
game_args=(--no-such-option)
run_command default "$folder"
game_args=()
for f in clap.wav tada.wav uhoh.wav; do
  cmp -s "$sounds/$f" "$folder/$f" || fail "default: $f not copied into the data folder"
done

# XDG_DATA_HOME chosen by the player, with a sound of their own already there.
folder=$tmp/xdg/kwintop
mkdir -p "$folder"
echo "my own clap" >"$folder/clap.wav"
run_command xdg "$folder" XDG_DATA_HOME="$tmp/xdg"
[ "$(cat "$folder/clap.wav")" = "my own clap" ] || fail "xdg: an existing sound was overwritten"
cmp -s "$sounds/tada.wav" "$folder/tada.wav" || fail "xdg: tada.wav not copied"

# A relative XDG_DATA_HOME is not valid and counts as unset.
rm -rf "$tmp/home/.local/share/kwintop"
run_command relative "$tmp/home/.local/share/kwintop" XDG_DATA_HOME=relative/path
[ ! -e "$tmp/elsewhere/relative" ] || fail "relative: a folder was made under the starting folder"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installation checks passed"
