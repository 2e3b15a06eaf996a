#!/usr/bin/env bash
# The show's editor in the Windows player under Wine (run it under xvfb-run):
# --edit opens its Problems panel over the picture, F2 closes it and the
# picture is the show's alone again, and the panels' places go to
# %APPDATA%\vantorix\editor.ini, nothing into the working directory. The show
# is the invitation with the screen's clear as its root: one colour.
# Prints one line per check and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/editor_show.sh VANTORIX.EXE NATIVE_BINARY
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(realpath "${1:?usage: editor_show.sh VANTORIX.EXE NATIVE_BINARY}")"
native="$(realpath "${2:?usage: editor_show.sh VANTORIX.EXE NATIVE_BINARY}")"
# shellcheck source=tests/windows/checks.sh
. "$here/checks.sh" "windows editor"

"$native" --export-project "$work/show.vxshow" >/dev/null
python3 - "$work/show.vxshow" <<'PY'
import sys
path = sys.argv[1]
s = open(path).read()
black = '{"type": "float", "value": 0},\n       {"type": "float", "value": 0},\n       {"type": "float", "value": 0},'
s = s.replace('"root": "final-composite",', '"root": "screen",', 1)
s = s.replace(black, black.replace('0}', '0.2}', 1).replace('"value": 0}', '"value": 0.6}', 1)
              .replace('"value": 0}', '"value": 0.4}', 1), 1)
open(path, "w").write(s)
PY
appdata="$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
settings="$("$wine" winepath -u "$appdata\\vantorix\\editor.ini" 2>/dev/null)"
rm -f "$settings"
mkdir -p "$work/run"

# picture WINDOW: "panel", "show" (the show's colour over the whole picture)
# or "other", from a screenshot.
picture() {
  xwd -silent -id "$1" >"$work/shot.xwd" 2>/dev/null
  python3 - "$work/shot.xwd" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
if len(d) < 100:
    print("other"); sys.exit()
h = struct.unpack(">25I", d[:100])
size, width, height, bpl, colours = h[0], h[4], h[5], h[12], h[19]
pixels = d[size + colours * 12:]
def at(x, y):
    p = pixels[y * bpl + x * 4: y * bpl + x * 4 + 3]
    return (p[2], p[1], p[0]) if h[7] == 0 else (p[1], p[2], p[3])
def show(c):
    return abs(c[0] - 51) < 3 and abs(c[1] - 153) < 3 and abs(c[2] - 102) < 3
# The picture of a 480x270 window: rows 34 to 235. The panels: Problems at
# 10,10 300x140 and Node at 10,160 on the left, Text at 320,10 and Graph at
# 320,160 on the right (the others below the window): the columns between
# them, 311 to 319, are the picture's alone.
rows = range(40, 230, 6)
if all(show(at(x, y)) for y in rows for x in range(0, 480, 6)):
    print("show")
elif all(show(at(x, y)) for y in rows for x in range(312, 319, 2)) and not show(at(160, 100)):
    print("panel")
else:
    print("other")
PY
}
wait_picture() {
  local deadline=$((SECONDS + $3)) seen=""
  while [ $SECONDS -lt $deadline ]; do
    seen="$(picture "$1")"
    [ "$seen" = "$2" ] && return 0
    sleep 0.5
  done
  echo "$seen"
  return 1
}

"$wine" wineboot >/dev/null 2>&1
(cd "$work/run" && exec "$wine" "$exe" --project "$work/show.vxshow" --mode 480x270 --windowed --scale 0.25 --edit \
  2>"$work/err" >"$work/out") &
player=$!
show=""
deadline=$((SECONDS + 120))
while [ -z "$show" ] && [ $SECONDS -lt $deadline ]; do
  show="$(xdotool search --onlyvisible --name '^Vantorix$' 2>/dev/null | head -n 1)"
  [ -n "$show" ] || sleep 0.2
done
if [ -z "$show" ]; then
  fail "--edit: no show window: $(tail -n 1 "$work/err")"
else
  if seen="$(wait_picture "$show" panel 120)"; then
    pass "--edit: the Problems panel over the show's picture"
  else
    fail "--edit: no panel over the picture (saw: $seen)"
  fi
  timeout 30 xdotool windowfocus --sync "$show" 2>/dev/null
  xdotool key F2
  if seen="$(wait_picture "$show" show 120)"; then
    pass "F2: the editor closed, the show's picture alone"
  else
    fail "F2: the picture is not the show's alone (saw: $seen)"
  fi
  for ((i = 0; i < 60; i++)); do
    kill -0 "$player" 2>/dev/null || break
    timeout 30 xdotool windowfocus --sync "$show" 2>/dev/null
    xdotool key Escape
    sleep 1
  done
fi
wait "$player"
status=$?
player=""
if [ "$status" = 0 ] && grep -q '^\[Window\]\[Problems\]' "$settings" 2>/dev/null && [ -z "$(ls -A "$work/run")" ]; then
  pass "the panels' places in %APPDATA%\\vantorix\\editor.ini, nothing in the working directory; status 0"
else
  fail "status $status, settings ${settings:-?}: $(head -c 200 "$settings" 2>&1), working directory: $(ls -A "$work/run")"
fi
finish_checks
