#!/usr/bin/env bash
# The browser's packed show: an edited show with music of its own
# (tests/web/edited_show.py) through scripts/pack-web.sh into a folder. The
# folder holds the page, the show and the music; the page carries the show's
# title and names its show; served over HTTP and loaded without any URL
# parameter but the test hook's, it draws the show's first frames as the
# native player's --project does (tests/web/browser_frames.sh), frames unlike
# the invitation's. Prints one line per check; exits 1 on a failure.
#
# Usage: tests/web/packed_page_check.sh NATIVE_BINARY
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
native="$(realpath "${1:?usage: packed_page_check.sh NATIVE_BINARY}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $1"; failed=1; }

title="$("$here/edited_show.py" "$native" "$work")" || { echo "FAIL the edited show"; exit 1; }
site="$(cd "$work" && "$root/scripts/pack-web.sh" show.vxshow site --music music 2>"$work/pack.log")" ||
  { cat "$work/pack.log"; echo "FAIL scripts/pack-web.sh"; exit 1; }

files="$(cd "$site" && ls | tr '\n' ' ')"
[ "$files" = "index.html intro.ogg loop.ogg show.vxblob " ] && echo "ok   the folder holds $files" ||
  fail "the folder holds $files"
cmp -s "$site/intro.ogg" "$work/music/intro.ogg" && cmp -s "$site/loop.ogg" "$work/music/loop.ogg" &&
  echo "ok   the music is the show's own" || fail "the music is not the pair given"
escaped="$(python3 -c 'import html, sys; print(html.escape(sys.argv[1]))' "$title")"
head -c 4096 "$site/index.html" | grep -qF "<title>$escaped</title>" &&
  head -c 4096 "$site/index.html" | grep -qF '<meta name="vantorix-project" content="show.vxblob">' &&
  echo "ok   index.html is titled $escaped and names show.vxblob" || fail "index.html's title or show"

# Page 1 of the text rests at 44 s: the edited colour and word show.
"$here/browser_frames.sh" --project "$work/show.vxshow" "$site" "$native" 44 || failed=1

# The edit shows in the native frames too, so the page's frame matching the
# edited show's is no invitation frame.
(cd "$work" && "$native" --capture inv --mode 480x202 --start 44 --frames 1 >/dev/null 2>&1 &&
  "$native" --project show.vxshow --capture edit --mode 480x202 --start 44 --frames 1 >/dev/null 2>&1)
psnr="$(python3 "$here/frame_psnr.py" "$work/inv/frame-000000.png" "$work/edit/frame-000000.png")"
python3 -c "import sys; sys.exit(0 if float('$psnr') < 35 else 1)" &&
  echo "ok   the edited show's frame is unlike the invitation's (PSNR $psnr dB)" ||
  fail "the edited show's frame is too like the invitation's (PSNR $psnr dB)"

[ $failed -eq 0 ] && echo "packed page: passed" || echo "packed page: FAILED"
exit $failed
