#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, gl, audio).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/build.sh
cd build
# Window and dialog tests need an X server; everything else ignores it.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j2 "$@"
cd ..
# CI: sanitizers, a minute of fuzzing for each fuzz target. Each step on its
# own line: a failure inside an && list would not stop the script.
if [ $# -eq 0 ]; then
  scripts/sanitize.sh
  scripts/fuzz.sh 60
fi
# The browser build: its frames against the native capture (headless Chromium).
if [ $# -eq 0 ]; then
  scripts/build-web.sh
  tests/web/browser_frames.sh build-web/vantorix.html build/vantorix
  # A show packed for the web (scripts/pack-web.sh), served as a host would.
  tests/web/packed_page_check.sh build/vantorix
  # The benchmark page's profile: node rows and times that add up.
  tests/web/bench_profile_check.py build-web/vantorix.html
  # Serves the page with music of its own (scripts/serve-web.sh) and listens.
  tests/web/live_show_check.py build-web/vantorix.html 8731
  # A show with sync tracks fetched beside the page, following the project's
  # own test editor over a WebSocket.
  tests/web/sync_check.py build-web/vantorix.html build/tools/vx_project_gen 8732
fi
# The Windows build, cross-built here and packed (the zip's script builds it
# first), then run under Wine on one Xvfb with one Wine server: its unit
# tests, its frames against the Linux player's, the offline modes, the live
# show (dialog, keys, sound, bad input, the message box), the live show
# under a sync editor, and the zip.
if [ $# -eq 0 ]; then
  zip="$(scripts/package-windows.sh)"
  xvfb-run -a -s "-screen 0 1920x1080x24" tests/windows/all.sh build-windows build "$zip"
fi
