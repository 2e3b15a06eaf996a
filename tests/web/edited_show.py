#!/usr/bin/env python3
"""Makes the fixture of the packed-show checks (browser and Windows): the
invitation exported by the native player and edited as a maker would (a
title, another word in the first row, the rows' colour green), and a short
music pair of its own made with sox, unlike the placeholder piece.

    edited_show.py NATIVE_BINARY OUTDIR

writes OUTDIR/show.vxshow, OUTDIR/music/intro.ogg and OUTDIR/music/loop.ogg,
and prints the title.
"""
import os
import subprocess
import sys

TITLE = "Packed <Test> & Co"

# GroupNode 17 holds the rows' colour.
GREY = """{"type": "float", "value": 0.62390983},
       {"type": "float", "value": 0.6195902},
       {"type": "float", "value": 0.50170195}"""
GREEN = """{"type": "float", "value": 0},
       {"type": "float", "value": 1},
       {"type": "float", "value": 0}"""


def replace_once(text, old, new):
    if text.count(old) < 1:
        sys.exit("edited_show: the exported show has no %r" % old)
    return text.replace(old, new, 1)


def main(native, out):
    os.makedirs(os.path.join(out, "music"), exist_ok=True)
    show = os.path.join(out, "show.vxshow")
    if os.path.exists(show):
        os.remove(show)
    subprocess.run([native, "--export-project", show], check=True)
    with open(show, encoding="utf-8") as f:
        text = f.read()
    text = replace_once(text, '"version": 1,', '"version": 1,\n  "title": "%s",' % TITLE)
    text = replace_once(text, "DEAR", "OH HI")
    text = replace_once(text, GREY, GREEN)
    with open(show, "w", encoding="utf-8") as f:
        f.write(text)
    for name, frames, wave in (("intro.ogg", 22050, "sine 660"), ("loop.ogg", 44100, "square 110")):
        subprocess.run(["sox", "-R", "-r", "44100", "-c", "2", "-n", os.path.join(out, "music", name),
                        "synth", "%ds" % frames] + wave.split() + ["gain", "-6"], check=True)
    print(TITLE)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(os.path.realpath(sys.argv[1]), sys.argv[2])
