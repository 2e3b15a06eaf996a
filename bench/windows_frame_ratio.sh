#!/usr/bin/env bash
# The Windows build under Wine against the Linux build, on the same machine
# and the same Mesa llvmpipe: `--benchmark --scale 0.5` of each, in turn,
# RUNS times, then the medians over the runs of each one's median frame time
# and of its time to the first frame (with the start-up's steps, to say where
# a difference goes). A measurement, not a test.
#
# Usage: bench/windows_frame_ratio.sh [RUNS] [FRAMES]     (default 3 runs of 8 frames)
# Needs scripts/build.sh and scripts/build-windows.sh to have run, and an X
# display for Wine (run it under xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
frames="${2:-8}"
[ -n "${DISPLAY:-}" ] || { echo "windows_frame_ratio: Wine needs an X display (run under xvfb-run)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
exe="$(realpath build-windows/vantorix.exe)"
native="$(realpath build/vantorix)"
wine="$(realpath scripts/windows/wine-run.sh)"
for ((i = 0; i < runs; i++)); do
  (cd "$work" && "$native" --benchmark --scale 0.5 --frames "$frames" --json "linux-$i.json" >/dev/null 2>&1)
  (cd "$work" && "$wine" "$exe" --benchmark --scale 0.5 \
    --frames "$frames" --json "windows-$i.json" >/dev/null 2>&1)
done
python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
def load(kind):
    return [json.load(open("%s/%s-%d.json" % (work, kind, i))) for i in range(runs)]
linux, windows = load("linux"), load("windows")
def med(reports, key, sub=None):
    return statistics.median(r[key][sub] if sub else r[key] for r in reports)
print("%-26s %10s %10s %7s" % ("median over %d runs" % runs, "Linux", "Wine", "ratio"))
rows = [("frame time (ms)", "frame_ms", "median"), ("time to first frame (s)", "first_frame_s", None),
        ("  OpenGL context (s)", "context_s", None), ("  compiling programs (s)", "compile_s", None),
        ("  warming up (s)", "warmup_s", None), ("  first frame drawn (s)", "first_draw_s", None)]
for name, key, sub in rows:
    a, b = med(linux, key, sub), med(windows, key, sub)
    print("%-26s %10.3f %10.3f %7.2f" % (name, a, b, b / a))
print("windows / linux frame time: %.2f" % (med(windows, "frame_ms", "median") / med(linux, "frame_ms", "median")))
print("windows / linux time to first frame: %.2f"
      % (med(windows, "first_frame_s") / med(linux, "first_frame_s")))
PY
