#!/usr/bin/env bash
# The chance engine's figures on a Release build of its own, one core: a
# position with 3 to 7 boxes open (and the dearest 7: Ones to Sixes and
# Kwintop), 200 points needed, worked out from nothing and then the next
# position of the same game; 3 and 5 rolls per turn. Each case is its own
# run under /usr/bin/time -v for its peak memory, beside a run that does
# nothing (the baseline). Times are the least of REPEATS tries, as a shared
# machine only ever adds to them.
#
#   bench/chance.sh [REPEATS]
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repeats=${1:-5}
build=$src/build/bench
"$src/scripts/ensure-deps.sh" bench
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKWINTOP_BENCH=ON >/dev/null
cmake --build "$build" --target kwintop_bench_chance >/dev/null
tool=$build/bench/kwintop_bench_chance
pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c 0)

# run ARGS...: the case's figures on one line, its peak memory first.
run() {
  local figures peak
  figures=$( { /usr/bin/time -v "${pin[@]}" "$tool" "$@" 2>"$tmp"; } | tr '\n' ' ')
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp")
  echo "peak_kb=$peak $figures"
}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

echo "baseline: $(run 3 0)"
for rolls in 3 5; do
  for open in 3 4 5 6 7 worst; do
    run "$rolls" "$open" "$repeats"
  done
done
