#!/usr/bin/env bash
# The strategy's figures on a Release build: the expected final score of the
# best play for 3 and 5 rolls per turn, the time and memory the tables take
# on one core, and games played by the best play through the rules engine.
#
#   bench/strategy.sh            # 100,000 games a mode (a few minutes)
#   bench/strategy.sh 0          # the tables only
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
games=${1:-100000}
"$src/scripts/ensure-deps.sh" build
cmake -S "$src" -B "$src/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$src/build/release" --target kwintop-strategy >/dev/null
tool="$src/build/release/tools/strategy/kwintop-strategy"
# One core, as the figures are given for.
if command -v taskset >/dev/null 2>&1; then
  exec taskset -c 0 "$tool" --simulate "$games"
fi
exec "$tool" --simulate "$games"
