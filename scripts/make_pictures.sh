#!/usr/bin/env bash
# Captures the README's pictures of the show into docs/pictures/: one frame
# at each of a few moments of the 128-second cycle (shots and text pages),
# rendered offline with --capture, and one of an edited copy (--project).
# 480x202 has the picture's own shape (1920x810 scaled down), so the frames
# carry no letterbox bars.
# Usage: scripts/make_pictures.sh [BUILD_DIR]   (default: build; run
# scripts/build.sh first). Takes a minute or two on llvmpipe.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
vantorix="$build/vantorix"
[ -x "$vantorix" ] || { echo "make_pictures: $vantorix is missing (run scripts/build.sh)" >&2; exit 1; }

out="$PWD/docs/pictures"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"  # no music here: pictures only, no audio.wav

for t in 4.5 20 44 72 86 118; do
  name="show-$(printf '%05.1f' "$t")s.png"
  if ! "$vantorix" --capture "$work/$t" --mode 480x202 --start "$t" --frames 1 2>"$work/log"; then
    cat "$work/log" >&2
    exit 1
  fi
  cp "$work/$t/frame-000000.png" "$out/$name"
  echo "make_pictures: $out/$name"
done

# The README's show makers' section: the invitation exported, one word and
# the text colour edited as a maker would, played back with --project.
"$vantorix" --export-project "$work/edited.vxshow"
sed -i 's/DEAR CODERS,/DEAR MAKERS,/;
        s/"value": 0.62390983}/"value": 1}/; s/"value": 0.6195902}/"value": 0.55}/; s/"value": 0.50170195}/"value": 0.1}/' \
  "$work/edited.vxshow"
if ! "$vantorix" --project "$work/edited.vxshow" --capture "$work/edited" --mode 480x202 --start 44 --frames 1 \
  2>"$work/log"; then
  cat "$work/log" >&2
  exit 1
fi
cp "$work/edited/frame-000000.png" "$out/edited-044.0s.png"
echo "make_pictures: $out/edited-044.0s.png"
