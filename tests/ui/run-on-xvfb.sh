#!/bin/sh
# run-on-xvfb.sh PROGRAM WIDTHxHEIGHT SCALE...
# Runs a test program on a private X server (Xvfb) with one screen of that
# size, once for each scale, as a player sets it with QT_SCALE_FACTOR. Fails
# when any run fails.
set -u
program=$1
size=$2
shift 2

tmp=$(mktemp -d)
# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" 2>"$tmp/xvfb.log" &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM
tries=0
while [ ! -s "$tmp/display" ]; do
    if ! kill -0 $server 2>/dev/null || [ $tries -ge 200 ]; then
        echo "Xvfb did not start:" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
display=:$(head -n 1 "$tmp/display")

status=0
for scale in "$@"; do
    echo "== screen $size, scale $scale"
    DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$program" || status=1
done
exit $status
