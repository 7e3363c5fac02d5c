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

run() {
  local out
  out=$( { /usr/bin/time -v "${pin[@]}" "$tool" "$@" 2>&3 | tr '\n' ' '; } 3>&1 )
  echo "$out" | sed -E 's/\s+/ /g' | grep -oE '(rolls|open|chance|best_score_chance|first_cpu_ms|first_wall_ms|next_cpu_ms|states|scored_first_cpu_ms|scored_next_cpu_ms|scored_states|table_cpu_ms)=[^ ]+|Maximum resident set size \(kbytes\): [0-9]+|baseline' \
    | sed -E 's/Maximum resident set size \(kbytes\): /peak_kb=/' | tr '\n' ' '
  echo
}

echo "baseline: $(run 3 0)"
for rolls in 3 5; do
  for open in 3 4 5 6 7 worst; do
    run "$rolls" "$open" "$repeats"
  done
done
