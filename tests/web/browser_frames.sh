#!/usr/bin/env bash
# The browser build's test hook against the native capture: for each moment,
# the page vantorix.html?t=SECONDS&size=480x202 is loaded in headless
# Chromium (WebGL2 on SwiftShader), its <img id="frame"> is compared with
# `vantorix --capture` of the same moment (PSNR at least 35 dB), and the page
# must report no WebGL error. Prints the figures and "N passed, N failed";
# exits 1 on any failure.
#
# A folder in place of PAGE.html (one scripts/pack-web.sh wrote) is served
# over HTTP on this machine, as a web host would serve it, and its
# index.html loaded; with --project FILE the native capture plays that show.
#
# Usage: tests/web/browser_frames.sh [--project FILE] PAGE.html|DIR NATIVE_BINARY [SECONDS...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage="usage: browser_frames.sh [--project FILE] PAGE.html|DIR NATIVE_BINARY [SECONDS...]"
native_args=()
if [ "${1:-}" = --project ]; then
  native_args=(--project "$(realpath "${2:?$usage}")")
  shift 2
fi
page="$(realpath "${1:?$usage}")"
native="$(realpath "${2:?$usage}")"
shift 2
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(4.5 44 72)
size=480x202
threshold=35

work="$(mktemp -d)"
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
url="file://$page"
if [ -d "$page" ]; then
  # A free port of this machine's, then the folder as it is.
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page" >"$work/server.log" 2>&1 &
  server=$!
  # Until it answers (or has ended: the port was taken meanwhile); the
  # minute bounds a failure on a loaded machine.
  deadline=$((SECONDS + 60))
  until python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null ||
    ! kill -0 "$server" 2>/dev/null || [ $SECONDS -ge $deadline ]; do
    sleep 0.1
  done
  url="http://127.0.0.1:$port/index.html"
fi
passed=0
failed=0

for t in "${moments[@]}"; do
  profile="$work/profile-$t"
  dom="$work/dom-$t.html"
  # No network here: nothing in the background may try to reach one.
  timeout 600 chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
    --disable-gpu-compositing --disable-background-networking --disable-component-update --disable-sync \
    --no-first-run --user-data-dir="$profile" --dump-dom --virtual-time-budget=60000 \
    "$url?t=$t&size=$size" >"$dom" 2>"$work/chromium-$t.log"
  errors="$(grep -o 'data-gl-errors="[^"]*"' "$dom" | head -1)"
  status="$(grep -o '<p id="status">[^<]*' "$dom" | head -1 | sed 's/<p id="status">//')"
  if ! python3 "$here/frame_psnr.py" --from-dom "$dom" "$work/web-$t.png"; then
    echo "FAIL t=$t: the page published no frame (status: ${status:-none})"
    failed=$((failed + 1))
    continue
  fi
  if ! (cd "$work" && "$native" "${native_args[@]}" --capture "$work/native-$t" --mode "$size" --start "$t" \
    --frames 1 >/dev/null 2>&1); then
    echo "FAIL t=$t: the native capture failed"
    failed=$((failed + 1))
    continue
  fi
  psnr="$(python3 "$here/frame_psnr.py" "$work/web-$t.png" "$work/native-$t/frame-000000.png")"
  ok=1
  [ "$errors" = 'data-gl-errors="none"' ] || { echo "FAIL t=$t: WebGL errors: $errors"; ok=0; }
  python3 -c "import sys; sys.exit(0 if float('$psnr') >= $threshold else 1)" ||
    { echo "FAIL t=$t: PSNR $psnr dB is below $threshold dB"; ok=0; }
  if [ $ok = 1 ]; then
    echo "ok   t=$t s: PSNR $psnr dB against the native capture, no WebGL error"
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "browser: $passed passed, $failed failed"
[ $failed -eq 0 ]
