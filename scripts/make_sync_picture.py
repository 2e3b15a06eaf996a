#!/usr/bin/python3
"""Makes the README's picture of a synced show, docs/pictures/sync-044.0s.png:
the invitation with its text colour read from three sync tracks (keys from a
.rocket file made here: the colour changes each bar), played live at 960x540
under an X server with the project's own test editor connected
(tools/sync_editor/editor_server.py), which plays it into the first text page (from
row 340, 42.5 s) and pauses it there, and Tab's time line shown: row,
bar:beat, "editor connected".
The live show is the only mode that draws the time line, so the picture is
a screenshot of its window (xwd), written as a PNG here.

Run under an X server: xvfb-run -a -s "-screen 0 1280x720x24"
scripts/make_sync_picture.py [BUILD_DIR]   (default build). Takes a minute
on llvmpipe.
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "sync_editor"))
import editor_server as te  # noqa: E402

WIDTH, HEIGHT = 960, 540
TRACKS = ["text:red", "text:green", "text:blue"]
# A colour a bar (16 rows), smooth into the next: the file's keys, and the
# editor's (which replace them once it is connected).
PALETTE = [(1.0, 0.55, 0.1), (0.3, 0.8, 1.0), (1.0, 0.3, 0.6), (0.6, 1.0, 0.4)]
KEYS = {name: [(bar * 16, PALETTE[bar % 4][k], 2) for bar in range(64)] for k, name in enumerate(TRACKS)}


def synced_show(player, folder):
    subprocess.run([player, "--export-project", os.path.join(folder, "invitation.vxshow")], check=True)
    with open(os.path.join(folder, "invitation.vxshow")) as f:
        show = json.loads("".join(line for line in f if not line.lstrip().startswith("//")))
    colour = show["nodes"][17]  # text-colour: red, green, blue, alpha
    for k in range(3):
        colour["inputs"][k] = {"type": "float", "from": len(show["nodes"]), "output": k}
    show["nodes"].append({"name": "sync", "kind": "SyncNode", "tracks": TRACKS, "inputs": [],
                          "outputs": ["float", "float", "float"]})
    show["sync"] = {"bpm": 120, "rowsPerBeat": 4, "file": "keys.rocket"}
    with open(os.path.join(folder, "synced.vxshow"), "w") as f:
        json.dump(show, f, indent=1)
    with open(os.path.join(folder, "keys.rocket"), "w") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<sync rows="1024">\n\t<tracks>\n')
        for name, keys in KEYS.items():
            f.write('\t\t<track name="%s">\n' % name)
            for row, value, interpolation in keys:
                f.write('\t\t\t<key row="%d" value="%g" interpolation="%d" />\n' % (row, value, interpolation))
            f.write("\t\t</track>\n")
        f.write("\t</tracks>\n</sync>\n")


def window_id(timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vantorix$"],
                             capture_output=True, text=True).stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def screenshot_png(window, path):
    data = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True, check=True).stdout
    card = lambda at: struct.unpack(">I", data[at:at + 4])[0]  # noqa: E731
    header, width, height = card(0), card(16), card(20)
    byte_order, bits, line = card(28), card(44), card(48)
    masks = [card(56), card(60), card(64)]
    start = header + card(76) * 12
    size = bits // 8
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            at = start + y * line + x * size
            value = int.from_bytes(data[at:at + size], "little" if byte_order == 0 else "big")
            for mask in masks:
                shift = (mask & -mask).bit_length() - 1
                row.append(((value & mask) >> shift) * 255 // (mask >> shift))
        rows.append(bytes(row))
    chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +  # noqa: E731
                                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    player = os.path.join(build, "vantorix")
    folder = tempfile.mkdtemp(prefix="vantorix-sync-picture-")
    synced_show(player, folder)
    editor = te.TestEditor()
    process = subprocess.Popen([player, "--project", "synced.vxshow", "--sync", "127.0.0.1:%d" % editor.port,
                                "--mode", "%dx%d" % (WIDTH, HEIGHT), "--windowed", "--silent", "--scale", "0.5"],
                               cwd=folder)
    try:
        connection = editor.accept(120)
        connection.wait_for_tracks(3, 10)
        connection.answer_tracks(KEYS)
        # The show's text glows from frame to frame: played into the page
        # for a second and a half rather than jumped to.
        connection.send(te.pause(True) + te.set_row(340))
        window = window_id(60)
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Tab"])
        time.sleep(2)
        connection.send(te.pause(False))
        time.sleep(1.5)
        connection.send(te.pause(True))
        time.sleep(3)
        out = os.path.join(ROOT, "docs", "pictures", "sync-044.0s.png")
        screenshot_png(window, out)
        print("make_sync_picture: " + out)
        connection.close()
    finally:
        process.kill()
        process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
