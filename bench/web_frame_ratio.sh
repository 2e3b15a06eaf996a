#!/usr/bin/env bash
# The browser build's frame time against the native player's, both drawing
# the show at the same moments (N frames spread over the 128 s cycle, each
# timed until the GPU is done): headless Chromium with WebGL2 on SwiftShader
# against `vantorix --benchmark --scale screen` on this machine's OpenGL,
# both with render targets of the picture's own size. A measurement, not
# a test: it prints both medians and their ratio. The page is driven over
# the DevTools pipe, not with a virtual-time budget, which would stop the
# page's clock while it draws.
#
# Usage: bench/web_frame_ratio.sh [WxH] [N]     (default 960x405, 8 frames)
# Needs scripts/build.sh and scripts/build-web.sh to have run.
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-960x405}"
frames="${2:-8}"
page="$(realpath build-web/vantorix.html)"

read -r web status < <(/usr/bin/python3 - "file://$page?bench=$frames&size=$size" <<'PY'
import os, sys
sys.path.insert(0, "tests/web")
from live_show_check import Browser, wait_for
browser = Browser(sys.argv[1], dict(os.environ))
try:
    ms = wait_for(browser, "document.body.dataset.frameMs", 1200)
    status = browser.evaluate("document.getElementById('status').textContent")
    print(ms or "none", status)
finally:
    browser.close()
PY
)
[ "$web" != none ] || { echo "web_frame_ratio: the page reported no frame time" >&2; exit 1; }
echo "browser: $status"

report="$(build/vantorix --benchmark --mode "$size" --scale screen --frames "$frames" 2>/dev/null)"
native="$(grep '^frame time' <<<"$report" | sed 's/.*median \([0-9.]*\) ms.*/\1/')"
echo "native:  $(grep '^frame time' <<<"$report")"
python3 -c "print('browser / native frame time: %.2f (median %s ms / %s ms)' % ($web / $native, '$web', '$native'))"
