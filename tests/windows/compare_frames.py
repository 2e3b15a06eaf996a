#!/usr/bin/env python3
"""Compares the Windows player's frame with the Linux player's of the same
moment: prints "identical" or the PSNR with what differs (how many pixels,
the largest channel difference, the box they lie in). Exit 0 when the PSNR
is at least THRESHOLD dB (identical counts as infinite).

    compare_frames.py WINDOWS.png LINUX.png THRESHOLD
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from frame_psnr import read_png  # noqa: E402


def main():
    a_path, b_path, threshold = sys.argv[1], sys.argv[2], float(sys.argv[3])
    with open(a_path, "rb") as f:
        wa, ha, pa = read_png(f.read())
    with open(b_path, "rb") as f:
        wb, hb, pb = read_png(f.read())
    if (wa, ha) != (wb, hb):
        print("sizes differ: %dx%d against %dx%d" % (wa, ha, wb, hb))
        return 1
    if pa == pb:
        print("identical")
        return 0
    squared, count, largest = 0, 0, 0
    box = [wa, ha, -1, -1]
    for y in range(ha):
        for x in range(wa):
            i = (y * wa + x) * 3
            d = [abs(pa[i + k] - pb[i + k]) for k in range(3)]
            if any(d):
                count += 1
                largest = max(largest, max(d))
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
            squared += sum(v * v for v in d)
    mse = squared / (wa * ha * 3)
    psnr = float("inf") if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print("PSNR %.2f dB: %d of %d pixels differ, by at most %d, within x %d..%d, y %d..%d"
          % (psnr, count, wa * ha, largest, box[0], box[2], box[1], box[3]))
    return 0 if psnr >= threshold else 1


if __name__ == "__main__":
    sys.exit(main())
