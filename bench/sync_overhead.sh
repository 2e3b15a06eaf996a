#!/usr/bin/env bash
# What 64 sync tracks cost a frame. The invitation's fixed data sections
# have no room left for another node, so the tracks are measured in a show
# of their own: tests/sync/clear_show.vxshow with 64 tracks (three read by
# its clear, the rest evaluated all the same, as a SyncNode sets every
# output), each with linear keys. --benchmark times the processor time of
# the SyncNode's runs a frame; that time is set against the invitation's
# frame from --benchmark at the same size, and against a 60 Hz frame.
# Usage: bench/sync_overhead.sh [RUNS] [FRAMES] [WxH]   (default 3, 8, 480x270)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
frames="${2:-8}"
mode="${3:-480x270}"
vx="$PWD/build/vantorix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$PWD/tests/sync/clear_show.vxshow" "$work" <<'PY'
import sys
source, work = sys.argv[1], sys.argv[2]
names = ["clear:red", "clear:green", "clear:blue"] + ["track:%d" % i for i in range(3, 64)]
text = open(source).read()
text = text.replace('"tracks": ["clear:red", "clear:green", "clear:blue"]', '"tracks": [%s]' % ", ".join('"%s"' % n for n in names))
text = text.replace('"outputs": ["float", "float", "float"]', '"outputs": [%s]' % ", ".join(['"float"'] * 64))
open(work + "/tracks.vxshow", "w").write(text)
with open(work + "/clear_keys.rocket", "w") as f:
    f.write('<sync rows="4096"><tracks>')
    for i, name in enumerate(names):
        keys = "".join('<key row="%d" value="%r" interpolation="%d"/>' % (row, (i * 7 + row) % 11 / 10.0, row % 4)
                       for row in range(0, 4096, 16))
        f.write('<track name="%s">%s</track>' % (name, keys))
    f.write("</tracks></sync>")
PY

for ((i = 1; i <= runs; i++)); do
  "$vx" --project "$work/tracks.vxshow" --benchmark --mode "$mode" --frames "$frames" --json "$work/tracks-$i.json" >/dev/null
  "$vx" --benchmark --mode "$mode" --frames "$frames" --scale 0.25 --json "$work/show-$i.json" >/dev/null
done
/usr/bin/python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def median_of(name, key):
    return statistics.median(json.load(open("%s/%s-%d.json" % (work, name, i)))[key]["median"]
                             for i in range(1, runs + 1))
tracks = median_of("tracks", "sync_cpu_ms")
show = median_of("show", "frame_ms")
print("64 sync tracks      %.4f ms of processor time a frame (median of %d runs)" % (tracks, runs))
print("the invitation      %.3f ms a frame (--scale 0.25)" % show)
print("the tracks' share   %.4f %% of the invitation's frame, %.4f %% of a 60 Hz frame" %
      (100 * tracks / show, 100 * tracks / (1000 / 60)))
PY
