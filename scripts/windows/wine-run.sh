#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, quietly: the
# test runner's emulator for the Windows build, and the way the scripts
# start vantorix.exe. The prefix is build-windows/wine (or $WINEPREFIX).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$(realpath -m "$here/../../build-windows/wine")}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration or Mono/Gecko prompts in a test prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || { echo "wine-run: $loader is missing (scripts/deps.sh windows)" >&2; exit 1; }
exec "$loader" "$@"
