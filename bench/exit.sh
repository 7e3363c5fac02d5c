#!/usr/bin/env bash
# How long the game outlives its windows on a machine whose cores are busy.
# Not a test: the figures depend on the machine.
#
#   bench/exit.sh [RUNS] [--before PROGRAM] [--term] [--give-up SECONDS] [--cache DIR]
#
# Two busy loops run throughout (one per core on a two-core machine). Each
# run starts the game in a fresh folder on a private Xvfb, picks the dice
# board with a key on the start-up window, waits until the best play's
# background work is under way, and then ends the game with Alt+E, the "&Exit" button's
# key (and, with --term, also with SIGTERM, as a logout does). The figure is the time from the key
# or the signal until the process has ended (its parent's wait returns), in
# milliseconds; and, as a logout waits for every process of the session, the
# time until the processes the game had started (best play's background
# work) are gone as well (dead: gone, or a zombie left to init). RUNS (20 by default) of each, for a first start (no best-play
# cache) and for a cached one (the cache made beforehand by
# kwintop_bench_cache); the script prints the median and the maximum of each.
# --before adds another Kwintop program (an older build, say), in rows of
# its own. A game still running SECONDS (60 by default) after the key or
# signal is killed and counted in the last column. --cache keeps the cache
# in DIR and uses it again on the next run instead of making it anew.
set -euo pipefail
runs=20 before= ways=(exit) give_up=60 cache=
while [ $# -gt 0 ]; do
  case $1 in
    --before) before=$(realpath "$2"); shift 2 ;;
    --term) ways=(exit term); shift ;;
    --give-up) give_up=$2; shift 2 ;;
    --cache) cache=$(realpath -m "$2"); shift 2 ;;
    *) runs=$1; shift ;;
  esac
done
bench_targets="kwintop kwintop_stats kwintop_bench_cache"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

programs=(kwintop)
declare -A path=([kwintop]=$build/kwintop)
if [ -n "$before" ]; then
  programs=(before kwintop)
  path[before]=$before
fi

# The cache a finished first run leaves, made once at the ordinary priority
# before the busy loops start.
cache=${cache:-$work/cache}
if [ ! -s "$cache/kwintop/best-play-3.txt" ] || [ ! -s "$cache/kwintop/best-play-5.txt" ]; then
  mkdir -p "$cache"
  XDG_CACHE_HOME=$cache "$build/bench/kwintop_bench_cache"
fi

busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; cleanup; }
trap stop_busy EXIT
for _ in 1 2; do
  (while :; do :; done) &
  busy+=($!)
done

# stamp VAR: the time in milliseconds into VAR, without starting a process
# (a `date` would itself wait for a busy core, and be timed with the game).
stamp() {
  local us=${EPOCHREALTIME//[.,]/}
  printf -v "$1" '%d' $((us / 1000))
}

# gone PID: the process has ended (no longer there, or a zombie).
gone() { [ ! -e "/proc/$1" ] || [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)" = Z ]; }

# one PROGRAM CACHED HOW: one start and end; prints the milliseconds from
# the key or signal to the end of the process, and to the end of the
# processes it had started.
one() {
  local program=$1 cached=$2 how=$3
  local folder
  folder=$(mktemp -d "$work/run.XXXXXX")
  mkdir -p "$folder/config" "$folder/cache"
  [ "$cached" = cached ] && cp -r "$cache/." "$folder/cache/"
  (cd "$folder" && XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache" HOME="$folder" \
    exec "$program") >/dev/null 2>&1 &
  local pid=$! win= board=
  # The start-up window takes any key; once the board shows, it is gone.
  for _ in $(seq 1200); do
    board=$(xdotool search --onlyvisible --pid "$pid" --name '^Kwintop by Orlen' 2>/dev/null | head -n1 || true)
    [ -n "$board" ] && break
    win=$(xdotool search --onlyvisible --pid "$pid" --classname '^kwintop$' 2>/dev/null | head -n1 || true)
    if [ -n "$win" ]; then xdotool windowfocus --sync "$win" key space 2>/dev/null || true; fi
    sleep 0.05
  done
  # Until best play's background work is under way, at most 20 s: a
  # process of the game's own, or (in older builds) a thread at SCHED_IDLE,
  # field 41 of its stat. It starts a moment after the board shows.
  for _ in $(seq 400); do
    [ -n "$(pgrep -P "$pid")" ] && break
    sed 's/.*) //' /proc/"$pid"/task/*/stat 2>/dev/null | awk '$39 == 5 { f = 1 } END { exit !f }' && break
    sleep 0.05
  done
  sleep 0.2
  local start now kids
  kids=$(pgrep -P "$pid" || true)
  # A run that goes on too long is cut off, and counted so. Started before
  # the clock, so that starting it is not timed.
  (
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep "$give_up" &
    nap=$!
    wait "$nap"
    kill -KILL "$pid" 2>/dev/null
  ) &
  local guard=$!
  if [ "$how" = exit ]; then
    xdotool windowfocus --sync "$board" 2>/dev/null || true
    stamp start
    xdotool key alt+e
  else
    stamp start
    kill -TERM "$pid"
  fi
  wait "$pid" || true
  local end all
  stamp end
  kill "$guard" 2>/dev/null || true
  wait "$guard" 2>/dev/null || true
  for kid in $kids; do
    while ! gone "$kid"; do
      stamp now
      [ $((now - start)) -lt $((give_up * 1000)) ] || break
      sleep 0.005
    done
  done
  stamp all
  rm -rf "$folder"
  echo $((end - start)) $((all - start))
}

printf '%-8s %-6s %-5s %9s %9s %8s %13s %10s\n' program start end median_ms max_ms cut_off all_median_ms all_max_ms
for program in "${programs[@]}"; do
  for cached in first cached; do
    for how in "${ways[@]}"; do
      : >"$work/times"
      for _ in $(seq "$runs"); do one "${path[$program]}" "$cached" "$how" >>"$work/times"; done
      cut -d' ' -f1 "$work/times" >"$work/game"
      cut -d' ' -f2 "$work/times" >"$work/all"
      printf '%-8s %-6s %-5s %9s %9s %8s %13s %10s\n' "$program" "$cached" "$how" \
        "$(median <"$work/game")" "$(sort -g "$work/game" | tail -n1)" \
        "$(awk -v limit=$((give_up * 1000)) '$1 >= limit { n++ } END { print n + 0 }' "$work/game")" \
        "$(median <"$work/all")" "$(sort -g "$work/all" | tail -n1)"
    done
  done
done
