#!/usr/bin/env bash
# Start-up benchmark: Kwintop against an empty Qt Widgets window built in the
# same tree, both from a Release build of their own (build/bench).
#
#   bench/startup.sh [PAIRS]      # 11 pairs by default
#
# Each pair starts Kwintop, then the empty window, one at a time, on one
# Xvfb started with -noreset (so no client pays for a server reset), each in
# a fresh folder with a fresh settings store. For every start the probe
# (bench/Probe.cpp) reports its figures as key=value lines; this script
# prints the median of each figure for both programs and the median of the
# pairs' ratios Kwintop / empty window. A figure the probe learns to report
# is picked up here without further change.
#
# Figures: mapped_ms, launch until the first top-level window is mapped, as
# the X server's MapNotify tells it (no polling); vmhwm_kb, the peak resident
# memory (VmHWM) half a second after that.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
pairs=${1:-11}

"$src/scripts/ensure-deps.sh" bench
build=$src/build/bench
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKWINTOP_BENCH=ON >/dev/null
cmake --build "$build" --target kwintop kwintop_bench_empty kwintop_bench_probe >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset QT_SCALE_FACTOR

# measure NAME PROGRAM: one start, figures appended to $work/NAME as
# "run key value" lines.
measure() {
  local name=$1 program=$2 run=$3
  local folder=$work/$name-$run
  mkdir -p "$folder"
  (cd "$folder" && XDG_CONFIG_HOME="$folder/config" HOME="$folder" \
    "$build/bench/kwintop_bench_probe" "$program") |
    awk -F= -v run="$run" '{ print run, $1, $2 }' >>"$work/$name"
}

for run in $(seq "$pairs"); do
  measure kwintop "$build/kwintop" "$run"
  measure empty "$build/bench/kwintop_bench_empty" "$run"
done

# The median of a column of numbers.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Start-up of Kwintop against an empty Qt Widgets window: medians of $pairs pairs"
echo "(Release build, Xvfb -noreset at 96 dpi, $(nproc) cores)"
printf '%-12s %12s %14s %18s\n' figure Kwintop "empty window" "Kwintop / empty"
for key in $(awk '{ print $2 }' "$work/kwintop" | awk '!seen[$0]++'); do
  k=$(awk -v k="$key" '$2 == k { print $3 }' "$work/kwintop" | median)
  e=$(awk -v k="$key" '$2 == k { print $3 }' "$work/empty" | median)
  ratio=$(join <(awk -v k="$key" '$2 == k { print $1, $3 }' "$work/kwintop" | sort) \
                <(awk -v k="$key" '$2 == k { print $1, $3 }' "$work/empty" | sort) |
          awk '$3 > 0 { print $2 / $3 }' | median)
  printf '%-12s %12s %14s %18.2f\n' "$key" "$k" "$e" "$ratio"
done
