#!/usr/bin/env bash
# What 64 sync tracks cost a frame of the show. Makes two shows from the
# invitation: its own, with constants, and the same with 52 of its float
# constants (all the plain ones it has) read from a SyncNode's 64 tracks
# instead (the other 12 evaluated all the same: a SyncNode sets every
# output), each track keyed, linear from row 0 to row 4096, to the very
# constant it replaces, so both draw the same picture (checked first). Runs
# --benchmark on each in turn, RUNS times, and prints their median frame
# times, the ratio, and the processor time of the SyncNode's runs a frame
# (its own line in --benchmark), which no GPU timing sees.
# Usage: bench/sync_overhead.sh [RUNS] [FRAMES] [WxH]   (default 3, 8, 480x270)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
frames="${2:-8}"
mode="${3:-480x270}"
vx="$PWD/build/vantorix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$vx" --export-project "$work/constants.vxshow"
/usr/bin/python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
with open(work + "/constants.vxshow") as f:
    show = json.loads("".join(line for line in f if not line.lstrip().startswith("//")))
tracks, keys = [], []
for index, node in enumerate(show["nodes"]):
    for slot, given in enumerate(node.get("inputs", [])):
        if given.get("type") == "float" and "value" in given and "source" not in given \
                and isinstance(given["value"], (int, float)):
            name = "node%d:in%d" % (index, slot)
            tracks.append(name)
            keys.append((name, given["value"]))
            node["inputs"][slot] = {"type": "float", "from": "tracks", "output": len(tracks) - 1}
while len(tracks) < 64:
    name = "spare:%d" % len(tracks)
    tracks.append(name)
    keys.append((name, 0.5))
# The SyncNode goes last: no index of the show moves.
show["nodes"].append({"name": "tracks", "kind": "SyncNode", "tracks": tracks, "inputs": [],
                      "outputs": ["float"] * 64})
show["sync"] = {"bpm": 120, "rowsPerBeat": 4, "file": "keys.rocket"}
with open(work + "/synced.vxshow", "w") as f:
    json.dump(show, f)
with open(work + "/keys.rocket", "w") as f:
    f.write('<sync rows="4096"><tracks>')
    for name, value in keys:
        f.write('<track name="%s"><key row="0" value="%r" interpolation="1"/>'
                '<key row="4096" value="%r" interpolation="0"/></track>' % (name, value, value))
    f.write("</tracks></sync>")
PY

for show in constants synced; do
  "$vx" --project "$work/$show.vxshow" --capture - --mode 192x108 --frames 1 --start 44 >"$work/$show.rgba"
done
cmp -s "$work/constants.rgba" "$work/synced.rgba" || { echo "sync_overhead: the two shows draw differently" >&2; exit 1; }

for ((i = 1; i <= runs; i++)); do
  for show in constants synced; do
    "$vx" --project "$work/$show.vxshow" --benchmark --mode "$mode" --frames "$frames" --scale 0.25 \
      --json "$work/$show-$i.json" >/dev/null
  done
done
/usr/bin/python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def median_of(show, key):
    return statistics.median(json.load(open("%s/%s-%d.json" % (work, show, i)))[key]["median"]
                             for i in range(1, runs + 1))
constants = median_of("constants", "frame_ms")
synced = median_of("synced", "frame_ms")
tracks = median_of("synced", "sync_cpu_ms")
print("constants           frame %8.3f ms (median of %d runs)" % (constants, runs))
print("64 sync tracks      frame %8.3f ms; the SyncNode %.4f ms of processor time" % (synced, tracks))
print("ratio               %.4f (frame times, noise included); the tracks' own share %.4f %% "
      "(%.4f %% of a 60 Hz frame)" % (synced / constants, 100 * tracks / synced, 100 * tracks / (1000 / 60)))
PY
