#!/usr/bin/env bash
# Writes a show as a folder a web host serves as it is:
#   scripts/pack-web.sh FILE.vxshow DIR [--music MUSICDIR]
# DIR/index.html   the browser build's page (one file: the page, the program
#                  and its data), titled with the show's "title" (else the
#                  file's name), naming its show so that it plays it without
#                  any ?project= in the URL
# DIR/show.vxblob  the compiled show (its sync keys and title included)
# DIR/intro.ogg, DIR/loop.ogg   the music: MUSICDIR's, else the pair in the
#                  working directory, else the placeholder piece
# Builds the browser version first (scripts/build-web.sh, which builds the
# native tools it needs). Files of an earlier pack in DIR are replaced; DIR
# may hold other files. Served over http(s) it plays; opened as a file, the
# browser will not fetch the show beside it.
set -euo pipefail
usage() { echo "usage: scripts/pack-web.sh FILE.vxshow DIR [--music MUSICDIR]" >&2; exit 2; }
[ $# -ge 2 ] || usage
show="$(realpath "$1")"
out="$2"
shift 2
music=""
while [ $# -gt 0 ]; do
  case "$1" in
    --music) [ $# -ge 2 ] || usage; music="$(realpath "$2")"; shift 2 ;;
    --music=*) music="$(realpath "${1#--music=}")"; shift ;;
    *) usage ;;
  esac
done
[ -f "$show" ] || { echo "pack-web: $show: no such file" >&2; exit 2; }
if [ -z "$music" ]; then
  if [ -f intro.ogg ] && [ -f loop.ogg ]; then music="$(pwd)"; fi
fi
mkdir -p "$out"
out="$(realpath "$out")"

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
host="${VANTORIX_BUILD_DIR:-build}"
web="${VANTORIX_WEB_BUILD_DIR:-build-web}"
scripts/build-web.sh >&2
[ -n "$music" ] || music="$(realpath "$web")"
for f in intro.ogg loop.ogg; do
  # The page decodes the pair itself: refuse one that is no Ogg Vorbis now.
  if [ ! -f "$music/$f" ] || [ "$(sox --info -t "$music/$f" 2>/dev/null)" != vorbis ]; then
    echo "pack-web: $music/$f is missing or no Ogg Vorbis file" >&2
    exit 2
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$host/tools/vx_project_gen" "$show" "$work/show.cpp" "$work/show.vxblob"
title="$("$host/tools/vx_project_gen" --title "$show")"
[ -n "$title" ] || title="$(basename "$show" .vxshow)"
python3 - "$web/vantorix.html" "$work/index.html" "$title" show.vxblob <<'PY'
import html, re, sys
page, out, title, show = sys.argv[1:]
text = open(page, encoding="utf-8").read()
text, titles = re.subn(r"<title>[^<]*</title>", lambda m: "<title>%s</title>" % html.escape(title), text, count=1)
text, metas = re.subn(r'(<meta charset="utf-8">\n)',
                      lambda m: m.group(1) + '<meta name="vantorix-project" content="%s">\n' % show, text, count=1)
if titles != 1 or metas != 1:
    sys.exit("pack-web: %s has no <title> or charset line to rewrite" % page)
open(out, "w", encoding="utf-8").write(text)
PY
cp "$work/index.html" "$work/show.vxblob" "$out/"
cp "$music/intro.ogg" "$music/loop.ogg" "$out/"
echo "pack-web: $out/index.html plays \"$title\" ($(stat -c %s "$out/show.vxblob") bytes of show, music from $music)" >&2
echo "$out"
