#!/usr/bin/env bash
# Every Windows check, on one X display (run it under xvfb-run with a
# 1920x1080 screen): the unit tests under Wine (ctest), the frames against
# the Linux player's, the offline modes, the live show, the show's editor, the live show under the sync test
# editor, the zip and a packed show. One Wine
# server is kept up from the first check to the last (wine-run.sh --hold),
# so no program starts while a server is ending; it is ended at the end,
# whatever the outcome. Stops at the first check that fails.
#
# Usage: tests/windows/all.sh BUILD_WINDOWS_DIR NATIVE_BUILD_DIR ZIP
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
usage="usage: all.sh BUILD_WINDOWS_DIR NATIVE_BUILD_DIR ZIP"
windows="$(realpath "${1:?$usage}")"
native="$(realpath "${2:?$usage}")"
zip="$(realpath "${3:?$usage}")"
[ -n "${DISPLAY:-}" ] || { echo "windows checks: Wine needs an X display (run under xvfb-run)" >&2; exit 1; }
wine="$(realpath "$here/../../scripts/windows/wine-run.sh")"
"$wine" --hold
trap '"$wine" --release' EXIT
export VANTORIX_WINE_HELD="$DISPLAY"

(cd "$windows" && ctest --output-on-failure -j"$(nproc)")
"$here/frames.sh" "$windows/vantorix.exe" "$native/vantorix"
"$here/offline_modes.sh" "$windows/vantorix.exe" "$native/vantorix"
"$here/live_show.sh" "$windows/vantorix.exe" "$windows/music" "$native/vantorix"
"$here/editor_show.sh" "$windows/vantorix.exe" "$native/vantorix"
# The live show driven by the project's own sync editor, as on Linux
# (without --watch, which the Windows build has not).
"$here/../sync/live_sync_check.py" --no-watch "$wine" "$windows/vantorix.exe"
"$here/package_check.sh" "$zip"
# A show packed by the Windows player, played, packed again and zipped.
"$here/packed_show.sh" "$windows/vantorix.exe" "$native/vantorix"
