# Shared by the benchmark scripts of this folder (sourced, not run): the
# Release build in build/bench and a private Xvfb. Sets $src, $build, $work
# and DISPLAY; the Xvfb and $work go when the script exits.

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$src/build/bench

"$src/scripts/ensure-deps.sh" bench
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKWINTOP_BENCH=ON >/dev/null
# A script that needs only some of the build names them in $bench_targets.
cmake --build "$build" ${bench_targets:+--target $bench_targets} >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

# -noreset: no client pays for a server reset; 96 dpi, as the designs are.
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

# in_fresh_folder NAME COMMAND...: runs COMMAND in a new folder of its own
# with its own settings store and home, as a first start would.
in_fresh_folder() {
  local folder=$work/$1
  shift
  mkdir -p "$folder"
  (cd "$folder" && XDG_CONFIG_HOME="$folder/config" HOME="$folder" "$@")
}

# The median of a column of numbers.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
