#!/usr/bin/env bash
# The browser build's test hook against the native capture: for each moment,
# the page vantorix.html?t=SECONDS&size=480x202 is loaded in headless
# Chromium (WebGL2 on SwiftShader), its <img id="frame"> is compared with
# `vantorix --capture` of the same moment (PSNR at least 35 dB), and the page
# must report no WebGL error. Prints the figures and "N passed, N failed";
# exits 1 on any failure.
#
# Usage: tests/web/browser_frames.sh PAGE.html NATIVE_BINARY [SECONDS...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
page="$(realpath "${1:?usage: browser_frames.sh PAGE.html NATIVE_BINARY [SECONDS...]}")"
native="$(realpath "${2:?usage: browser_frames.sh PAGE.html NATIVE_BINARY [SECONDS...]}")"
shift 2
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(4.5 44 72)
size=480x202
threshold=35

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

for t in "${moments[@]}"; do
  profile="$work/profile-$t"
  dom="$work/dom-$t.html"
  # No network here: nothing in the background may try to reach one.
  timeout 600 chromium --headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader \
    --disable-gpu-compositing --disable-background-networking --disable-component-update --disable-sync \
    --no-first-run --user-data-dir="$profile" --dump-dom --virtual-time-budget=60000 \
    "file://$page?t=$t&size=$size" >"$dom" 2>"$work/chromium-$t.log"
  errors="$(grep -o 'data-gl-errors="[^"]*"' "$dom" | head -1)"
  status="$(grep -o '<p id="status">[^<]*' "$dom" | head -1 | sed 's/<p id="status">//')"
  if ! python3 "$here/frame_psnr.py" --from-dom "$dom" "$work/web-$t.png"; then
    echo "FAIL t=$t: the page published no frame (status: ${status:-none})"
    failed=$((failed + 1))
    continue
  fi
  if ! (cd "$work" && "$native" --capture "$work/native-$t" --mode "$size" --start "$t" --frames 1 >/dev/null 2>&1); then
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
