#!/usr/bin/env python3
"""PSNR in dB between two 8-bit PNG pictures of the same size (RGB channels).

    frame_psnr.py A.png B.png        prints the figure
    frame_psnr.py --from-dom DOM OUT.png
                                      writes the picture of <img id="frame">
                                      in a page dump; exit 1 if absent

Only the standard library: PNGs of 8-bit greyscale, RGB or RGBA, not
interlaced, as the browser's canvas and the native capture write them.
"""
import base64
import math
import re
import struct
import sys
import zlib


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("unsupported PNG (depth %d, colour type %d)" % (depth, colour))
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    rgb = bytearray()
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            rgb += px[:3] if channels >= 3 else px * 3
    return width, height, rgb


def psnr(a, b):
    (wa, ha, pa), (wb, hb, pb) = a, b
    if (wa, ha) != (wb, hb):
        raise ValueError("sizes differ: %dx%d and %dx%d" % (wa, ha, wb, hb))
    mse = sum((x - y) * (x - y) for x, y in zip(pa, pb)) / len(pa)
    return float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)


def main(argv):
    if len(argv) == 4 and argv[1] == "--from-dom":
        dom = open(argv[2], encoding="utf-8", errors="replace").read()
        m = re.search(r'<img id="frame" src="data:image/png;base64,([A-Za-z0-9+/=]+)"', dom)
        if not m:
            print("frame_psnr: no <img id=\"frame\"> in %s" % argv[2], file=sys.stderr)
            return 1
        open(argv[3], "wb").write(base64.b64decode(m.group(1)))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    print("%.2f" % psnr(read_png(open(argv[1], "rb").read()), read_png(open(argv[2], "rb").read())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
