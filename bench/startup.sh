#!/usr/bin/env bash
# Kwintop's start-up, rolls and idle time against an empty Qt Widgets window
# built in the same tree, both from a Release build of their own
# (build/bench). Not a test: the figures depend on the machine.
#
#   bench/startup.sh [PAIRS] [--before PROGRAM] [--rolls N] [--idle SECONDS]
#
# PAIRS (11 by default) start-ups of Kwintop and of the empty window, one
# after the other, on one Xvfb started with -noreset (so no client pays for a
# server reset), each in a fresh folder with a fresh settings store. Then N
# rolls (41 by default) on each board, and SECONDS (30 by default) of a game
# waiting on the dice board and of the empty window. --before adds another
# Kwintop program (an older build, say) to every step, in a column of its own.
#
# Every figure comes from the probe (bench/Probe.cpp, which says how each is
# taken): the script prints the median of each over the runs, and for the
# start-up the median of the pairs' ratios and differences Kwintop / empty
# window. A figure the probe learns to report is picked up without change.
set -euo pipefail
pairs=11 rolls=41 idle=30 before=
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$(realpath "$2"); shift 2 ;;
    --rolls) rolls=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    *) pairs=$1; shift ;;
  esac
done
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
probe=$build/bench/kwintop_bench_probe

programs=(kwintop empty)
declare -A path=([kwintop]=$build/kwintop [empty]=$build/bench/kwintop_bench_empty)
if [ -n "$before" ]; then
  programs=(before "${programs[@]}")
  path[before]=$before
fi

# measure NAME RUN [PROBE OPTIONS...]: one probe run of program NAME in a
# fresh folder, its figures appended to $work/NAME as "RUN key value" lines.
# Its settings store has the zero-score question and the sounds off, so
# that the rolls can score boxes without a question.
measure() {
  local name=$1 run=$2
  shift 2
  local folder=$name-$run-$RANDOM
  mkdir -p "$work/$folder/config/Kwintop"
  printf '[Config]\nWarning=0\nSound=0\n' >"$work/$folder/config/Kwintop/Kwintop.conf"
  in_fresh_folder "$folder" "$probe" "$@" "${path[$name]}" |
    awk -F= -v run="$run" '{ print run, $1, $2 }' >>"$work/$name"
}

for run in $(seq "$pairs"); do
  for name in "${programs[@]}"; do measure "$name" "$run"; done
done
for name in "${programs[@]}"; do
  [ "$name" = empty ] && continue
  for board in numbers dice; do
    measure "$name" 1 --rolls "$rolls" --board "$board"
    for key in roll_ms roll_p90_ms roll_missed; do
      sed -i "s/^1 $key /1 ${key/roll/roll_$board} /" "$work/$name"
    done
  done
done
for name in "${programs[@]}"; do
  if [ "$name" = empty ]; then
    measure "$name" 1 --idle "$idle"
  else
    measure "$name" 1 --idle "$idle" --board dice
  fi
done

# figure NAME KEY: the median of figure KEY over NAME's runs, or "-".
figure() {
  local values
  values=$(awk -v k="$2" '$2 == k { print $3 }' "$work/$1")
  if [ -n "$values" ]; then median <<<"$values"; else echo -; fi
}
# paired NAME KEY OP: the median over the runs of Kwintop's KEY OP NAME's.
paired() {
  join <(awk -v k="$2" '$2 == k { print $1, $3 }' "$work/kwintop" | sort) \
       <(awk -v k="$2" '$2 == k { print $1, $3 }' "$work/$1" | sort) |
    awk -v op="$3" '{ if (op == "/") { if ($3 > 0) print $2 / $3 } else print $2 - $3 }' | median
}

echo "Kwintop against an empty Qt Widgets window${before:+ and against $before}"
echo "(Release build, Xvfb -noreset at 96 dpi, $(nproc) cores; medians of $pairs start-ups," \
  "of $rolls rolls on each board, and $idle s idle on the dice board)"
columns=()
for name in "${programs[@]}"; do
  case $name in
    before) columns+=("before") ;;
    kwintop) columns+=("Kwintop") ;;
    empty) columns+=("empty window") ;;
  esac
done
printf '%-20s' figure
printf '%14s' "${columns[@]}" "Kwintop/empty" "Kwintop-empty"
echo
for key in $(cat "$work/kwintop" "$work/empty" | awk '{ print $2 }' | awk '!seen[$0]++'); do
  printf '%-20s' "$key"
  for name in "${programs[@]}"; do printf '%14s' "$(figure "$name" "$key")"; done
  if [ "$(figure empty "$key")" != - ] && [ "$pairs" -gt 0 ] && [[ $key != idle_* ]]; then
    printf '%14.2f%14.1f' "$(paired empty "$key" /)" "$(paired empty "$key" -)"
  fi
  echo
done
