#!/usr/bin/env bash
# The browser build's frame time against the native player's, both drawing
# the show at the same moments (N frames spread over the 128 s cycle, each
# timed until the GPU is done): headless Chromium with WebGL2 on SwiftShader
# against `vantorix --benchmark --scale screen` on this machine's OpenGL,
# both with render targets of the picture's own size. A measurement, not
# a test. The page (?bench=N&profile) also draws the same passes as a bare
# WebGL2 loop (offline/bare_passes.h), alternating with the show's frames,
# and times each drawing node; the native side prints its per-node profile
# and bench/render_frame.cpp's bare loop at the same size and moments, so
# that SwiftShader's own pace shows apart from the browser path's. The
# page is driven over the DevTools pipe, not with a virtual-time budget,
# which would stop the page's clock while it draws.
#
# Usage: bench/web_frame_ratio.sh [WxH] [N]     (default 960x405, 8 frames)
# Needs scripts/build.sh and scripts/build-web.sh to have run (the page from
# $VANTORIX_WEB_BUILD_DIR when set, as for scripts/build-web.sh). The last two
# lines are the show against the bare loop in the browser, then the browser
# against the native player.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-960x405}"
frames="${2:-8}"
page="$(realpath "${VANTORIX_WEB_BUILD_DIR:-build-web}/vantorix.html")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Debian's python3, for python3-numpy (tests/web/live_show_check.py).
/usr/bin/python3 - "file://$page?bench=$frames&size=$size&profile" "$work" <<'PY'
import os, sys
sys.path.insert(0, "tests/web")
from live_show_check import Browser, wait_for
browser = Browser(sys.argv[1], dict(os.environ))
try:
    wait_for(browser, "document.body.dataset.frameMs", 1200)
    body = browser.evaluate("JSON.stringify(document.body.dataset)")
    status = browser.evaluate("document.getElementById('status').textContent")
finally:
    browser.close()
import json
data = json.loads(body)
for name in ("frameMs", "bareMs", "profile"):
    open(os.path.join(sys.argv[2], name), "w").write(data.get(name, ""))
open(os.path.join(sys.argv[2], "status"), "w").write(status or "")
PY
web="$(cat "$work/frameMs")"
bare="$(cat "$work/bareMs")"
[ -n "$web" ] && [ -n "$bare" ] || { echo "web_frame_ratio: the page reported no frame time" >&2; exit 1; }
echo "browser: $(cat "$work/status")  (load $(cut -d' ' -f1-3 /proc/loadavg))"
cat "$work/profile"

report="$(build/vantorix --benchmark --mode "$size" --scale screen --frames "$frames" 2>/dev/null)"
native="$(grep '^frame time' <<<"$report" | sed 's/.*median \([0-9.]*\) ms.*/\1/')"
echo "native:  $(grep '^frame time' <<<"$report")  (load $(cut -d' ' -f1-3 /proc/loadavg))"
sed -n '/^GPU time per drawing node/,$p' <<<"$report"

# The native bare loop and the graph, alternated at the same moments.
if [ -x build/bench/bench_render_frame ]; then
  (cd build && SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" bench/bench_render_frame --size="$size" \
     --moments="$frames" --benchmark_filter=GraphOverBare --benchmark_format=json >"$work/native.json" 2>/dev/null) || true
  python3 - "$work/native.json" "$bare" <<'PY' || true
import json, sys
run = json.load(open(sys.argv[1]))["benchmarks"][0]
bare, graph = run["bare_median_ms"], run["graph_median_ms"]
print("native bare loop: median %.2f ms, graph %.2f ms, graph / bare %.3f (%d frames each)"
      % (bare, graph, graph / bare, run["iterations"]))
print("SwiftShader / llvmpipe bare passes: %.2f (median %s ms / %.2f ms)" % (float(sys.argv[2]) / bare, sys.argv[2], bare))
PY
  echo "(load $(cut -d' ' -f1-3 /proc/loadavg))"
fi
python3 -c "print('browser show / bare passes: %.3f (median %s ms / %s ms)' % ($web / $bare, '$web', '$bare'))"
python3 -c "print('browser / native frame time: %.2f (median %s ms / %s ms)' % ($web / $native, '$web', '$native'))"
