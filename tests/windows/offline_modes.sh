#!/usr/bin/env bash
# The Windows player's offline modes under Wine, each with no visible window
# (a hidden window's WGL context draws): --capture - (raw pictures on
# standard output, unchanged), --inspect, --render-program (the same PNG as
# the Linux player's), --capture --node, --benchmark --json,
# --measure-clock --silent, and --record, which this build has not and says
# so, as --watch, first, as its --help does not name them; --shader-dir, which it
# has, draws from the folder. Prints one line per mode
# and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/offline_modes.sh VANTORIX.EXE NATIVE_BINARY   (under xvfb-run)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(realpath "${1:?usage: offline_modes.sh VANTORIX.EXE NATIVE_BINARY}")"
native="$(realpath "${2:?usage: offline_modes.sh VANTORIX.EXE NATIVE_BINARY}")"
# shellcheck source=tests/windows/checks.sh
. "$here/checks.sh" "windows offline modes"
cd "$work" || exit 1

# Any window that shows itself while the modes run is written down.
(while :; do xdotool search --onlyvisible --name '.' >>"$work/visible" 2>/dev/null; sleep 0.2; done) &
background=$!

run() { "$wine" "$exe" "$@" 2>>"$work/err"; }

bytes="$(run --capture - --mode 64x28 --frames 2 --scale 0.25 | wc -c)"
[ "$bytes" = $((64 * 28 * 4 * 2)) ] && pass "--capture -: two raw 64x28 pictures, $bytes bytes" \
  || fail "--capture -: $bytes bytes, not $((64 * 28 * 4 * 2)) (newlines translated?)"

# Every node's line: the first (the screen's clear) is the same at any time.
inspected="$(run --inspect 44 | tr -d '\r')"
expected="$("$native" --inspect 44 2>/dev/null)"
if [ -n "$expected" ] && [ "$inspected" = "$expected" ]; then
  pass "--inspect 44: as on Linux, $(printf '%s\n' "$expected" | wc -l) lines"
else
  fail "--inspect 44: $(paste -d '\t' <(printf '%s\n' "$inspected") <(printf '%s\n' "$expected") |
    awk -F'\t' '$1 != $2 { printf "line %d: Windows \047%s\047, Linux \047%s\047", NR, $1, $2; exit }')"
fi

run --render-program 20 --size 64x64 --out windows.png >/dev/null
"$native" --render-program 20 --size 64x64 --out linux.png >/dev/null 2>&1
verdict="$(python3 "$here/compare_frames.py" windows.png linux.png 45 2>&1)" \
  && pass "--render-program 20: $verdict against Linux" || fail "--render-program 20: $verdict"

run --capture node --node 3 --frames 1 >/dev/null
[ -s node/frame-000000.png ] && pass "--capture --node 3: node/frame-000000.png" \
  || fail "--capture --node 3: no picture ($(tr -d '\r' <"$work/err" | grep -v '^FONT:' | tail -n 1))"

run --benchmark --scale 0.25 --frames 2 --json bench.json >/dev/null
python3 -c "import json,sys; d=json.load(open('bench.json')); sys.exit(0 if d['frame_ms']['median'] > 0 else 1)" \
  2>/dev/null && pass "--benchmark --json: a report with frame times" || fail "--benchmark --json: no usable report"

clock="$(run --measure-clock 2 --silent --json clock.json | tr -d '\r' | grep -E '^ *rate' | sed 's/  */ /g; s/^ //')"
python3 -c "import json,sys; d=json.load(open('clock.json')); sys.exit(0 if abs(d['rate'] - 1) < 0.05 else 1)" \
  2>/dev/null && pass "--measure-clock --silent: $clock" || fail "--measure-clock --silent: '$clock'"

# What this build lacks is said first, whatever else is (or is not) given.
for lacking in "--record video.mp4 --mode 64x28 --frames 1|cannot record video" "--record video.mp4|cannot record video" \
  "--watch|watches no files" "--watch --project show.vxshow|watches no files"; do
  args="${lacking%|*}"
  : >"$work/err"
  # shellcheck disable=SC2086
  run $args >/dev/null
  status=$?
  said="$(tr -d '\r' <"$work/err" | tail -n 1)"
  [ $status = 2 ] && [[ "$said" == "vantorix: ${args%% *}: this build of vantorix ${lacking#*|}"* ]] && [ ! -e video.mp4 ] \
    && pass "$args: status 2, ${said:0:70}..." || fail "$args: status $status, '$said'"
done

# --shader-dir draws with the folder's files in this build too: the scene
# painted magenta comes out magenta.
mkdir -p shaders
cp -r "$here/../../shaders/prelude" shaders/
sed 's/out0 = vec4(c, 1.0);/out0 = vec4(1.0, 0.0, 1.0, 1.0);/' "$here/../../shaders/program33.frag" >shaders/program33.frag
run --shader-dir shaders --capture - --mode 64x28 --frames 1 --scale 0.25 >magenta.rgba
said="$(tr -d '\r' <"$work/err" | grep '^SHADERS:' | tail -n 1)"
python3 - magenta.rgba <<'PY' && [ "$said" = "SHADERS: program 33 from shaders" ] \
  && pass "--shader-dir: the folder's scene drawn ($said)" || fail "--shader-dir: not drawn from the folder ('$said')"
import sys
p = open(sys.argv[1], "rb").read()
row = p[14 * 64 * 4:15 * 64 * 4]
r, g, b = (sum(row[i::4]) for i in range(3))
sys.exit(0 if len(p) == 64 * 28 * 4 and r > 2 * g and b > 2 * g else 1)
PY

# The help names what this build has, and neither --record nor --watch
# (nor the options that only go with them).
help="$(run --help | tr -d '\r')"
missing=""
for option in --record --quality --watch; do
  [[ "$help" != *"$option"* ]] || missing="$missing $option"
done
if [[ "$help" == *"--capture DIR|-"* ]] && [[ "$help" == *"--shader-dir"* ]] && [ -z "$missing" ]; then
  pass "--help: --capture and --shader-dir, and not --record, --quality or --watch"
else
  fail "--help names what this build has not:${missing:- (or not --capture or --shader-dir)}"
fi

kill "$background" 2>/dev/null
background=""
if [ -s "$work/visible" ]; then
  fail "a window showed while the offline modes ran: $(sort -u "$work/visible" | tr '\n' ' ')"
else
  pass "no window showed while they ran"
fi

finish_checks
