#!/usr/bin/env bash
# Where Kwintop's start-up goes, in instructions: unlike times, they hardly
# depend on what else the machine is doing, so one run of each program is
# enough. Not a test.
#
#   bench/profile.sh [OTHER_KWINTOP]
#
# Runs Kwintop and the empty Qt Widgets window of the Release build in
# build/bench under valgrind's callgrind, each in a fresh folder on one Xvfb,
# and stops each at the end of its first paint of a window. Prints the
# instructions of the whole start, threads included, and of its main parts
# (a part's figure includes what it calls, so parts may overlap). Given the
# path of another Kwintop program (an older build, say), it adds a column for
# that one first.
set -euo pipefail
other=${1:-}
[ -n "$other" ] && other=$(realpath "$other")
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# profile NAME PROGRAM: callgrind's account of PROGRAM up to the end of its
# first paint, in $work/NAME.txt.
profile() {
  local name=$1 program=$2 out=$work/$1.cg
  in_fresh_folder "$name" valgrind --tool=callgrind --dump-after='QWidgetRepaintManager::paintAndFlush*' \
    --callgrind-out-file="$out" "$program" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 600); do [ -s "$out.1" ] && break; sleep 0.1; done
  sleep 0.5 # the dump is written whole before the file is closed
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$out.1" ] || { echo "$program painted nothing" >&2; exit 1; }
  callgrind_annotate --inclusive=yes --threshold=100 "$out.1" >"$work/$name.txt" 2>/dev/null
}

# The parts: a label and the function whose inclusive count stands for it.
parts=(
  "libraries loaded and linked, before main|_dl_start"
  "symbols bound later, on first call|_dl_runtime_resolve_xsave"
  "QApplication constructed|QApplication::QApplication("
  "fontconfig's set-up (FcInit), on any thread|FcInit"
  "installed fonts listed, FcInit if it runs here|QFontDatabasePrivate::ensureFontDatabase("
  "fonts loaded|QFontDatabasePrivate::loadEngine("
  "faces ranked for a missing face or glyph|QFontconfigDatabase::fallbacksForFamily("
  "pictures and icons read|QImageReader::read("
  "plug-ins loaded (platform, image formats)|QFactoryLoader::instance("
  "start-up window built|kwintop::frmSplash::frmSplash("
  "start-up window's load|kwintop::frmSplash::load("
  "dice board built|kwintop::frmDice::frmDice("
  "dice board's load|kwintop::frmDice::load("
  "first paint|QWidgetRepaintManager::paintAndFlush("
)

# count NAME FUNCTION: the inclusive count of FUNCTION in NAME's account.
count() {
  awk -v f="$2" '
    /PROGRAM TOTALS/ && f == "" { gsub(",", "", $1); print $1; found = 1; exit }
    f != "" && index($0, ":" f) { gsub(",", "", $1); if ($1 + 0 > best) best = $1 + 0 }
    END { if (!found) print best + 0 }' "$work/$1.txt"
}

names=()
[ -n "$other" ] && { profile other "$other"; names+=(other); }
profile kwintop "$build/kwintop"
profile empty "$build/bench/kwintop_bench_empty"
names+=(kwintop empty)

echo "Instructions (millions) from launch to the end of the first paint, callgrind"
header=$(printf '%-44s' "")
[ -n "$other" ] && header+=$(printf '%14s' "other")
header+=$(printf '%14s%14s' "Kwintop" "empty window")
echo "$header"
row() {
  local label=$1 fn=$2 line
  line=$(printf '%-44s' "$label")
  for n in "${names[@]}"; do
    line+=$(printf '%14.2f' "$(count "$n" "$fn" | awk '{ print $1 / 1e6 }')")
  done
  echo "${line}"
}
row "whole start" ""
for p in "${parts[@]}"; do row "${p%%|*}" "${p#*|}"; done
