#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh) on this machine only:
#   scripts/serve-web.sh [PORT]      then open http://localhost:PORT/vantorix.html
# Page parameters: ?scale=F (canvas pixels per window pixel, default 1),
# ?t=SECONDS&size=WxH (draws that one frame into <img id="frame">),
# ?project=NAME (a compiled show in the folder, in place of the invitation),
# &sync=ws://HOST:PORT (follows a sync editor; README, "In a browser").
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_WEB_BUILD_DIR:-build-web}"
port="${1:-8080}"
[ -f "$dir/vantorix.html" ] || { echo "serve-web: no $dir/vantorix.html (run scripts/build-web.sh)" >&2; exit 1; }
echo "serve-web: http://localhost:$port/vantorix.html (Ctrl+C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
