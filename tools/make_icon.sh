#!/usr/bin/env bash
# Makes the desktop icon: one frame of the show at a quiet moment (the tube
# at 20 s, no text on screen), rendered offline without a display, cropped to
# its centred 256x256 square. 608x256 has the picture's own shape, so the
# frame carries no letterbox bars; one frame at that size costs a few seconds
# on llvmpipe.
# Usage: tools/make_icon.sh VANTORIX VX_ICON_CROP OUT.png
set -euo pipefail
vantorix="${1:?usage: make_icon.sh VANTORIX VX_ICON_CROP OUT.png}"
crop="${2:?usage: make_icon.sh VANTORIX VX_ICON_CROP OUT.png}"
out="${3:?usage: make_icon.sh VANTORIX VX_ICON_CROP OUT.png}"

export SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1
tmp="$out.tmp"
# Raw frames on standard output: no music, no files besides the icon.
log="$out.log"
if ! "$vantorix" --capture - --mode 608x256 --start 20 --frames 1 2>"$log" | "$crop" 608 256 256 "$tmp"; then
    cat "$log" >&2
    rm -f "$tmp"
    exit 1
fi
rm -f "$log"
mv "$tmp" "$out"
