#!/usr/bin/env bash
# Runs a Windows program under Wine in the build's own prefix, quietly: the
# test runner's emulator for the Windows build, and the way the scripts
# start vantorix.exe. The prefix is build-windows/wine (or $WINEPREFIX).
# Usage: wine-run.sh PROGRAM [ARGS...] | wine-run.sh --wait | --restart | --hold | --release
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export WINEPREFIX="${WINEPREFIX:-$(realpath -m "$here/../../build-windows/wine")}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration or Mono/Gecko prompts in a test prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-winemenubuilder.exe=d;mscoree=d;mshtml=d}"
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || { echo "wine-run: $loader is missing (scripts/deps.sh windows)" >&2; exit 1; }
# --wait waits until the prefix's Wine session has ended by itself (a new
# prefix goes on setting itself up after wineboot returns; a program started
# meanwhile on a display cannot open a window). --restart ends the session
# now: a session keeps the display it started on and lingers a while after
# its last program, so a run on another display, such as a new xvfb-run,
# starts one afresh.
# --hold starts a session on this display that stays up, however long no
# program runs, until --release: Wine ends its server a few seconds after
# the last program, and a program that starts just then cannot reach it ("a
# wine server seems to be running, but I cannot connect to it"). While
# VANTORIX_WINE_HELD names this display, --restart and --wait leave the held
# session be (tests/windows/all.sh holds one for every check).
server=/usr/lib/wine/wineserver
held() { [ -n "${VANTORIX_WINE_HELD:-}" ] && [ "$VANTORIX_WINE_HELD" = "${DISPLAY:-}" ]; }
# end_session: ends the prefix's session now (-k: SIGINT, then SIGKILL) and
# waits until it has gone, a minute at most.
end_session() {
  "$server" -k 2>/dev/null || true
  timeout 60 "$server" -w 2>/dev/null || true
}
case "${1:-}" in
  --wait)
    # A session that goes on for five minutes is not setting itself up.
    held || timeout 300 "$server" -w 2>/dev/null || end_session
    exit 0
    ;;
  --restart)
    held && exit 0
    end_session
    exit 0
    ;;
  --hold)
    end_session
    "$server" -p
    timeout 300 "$loader" wineboot >/dev/null 2>&1 || true
    exit 0
    ;;
  --release)
    end_session
    exit 0
    ;;
esac
exec "$loader" "$@"
