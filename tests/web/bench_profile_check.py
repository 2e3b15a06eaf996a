#!/usr/bin/python3
"""The browser benchmark's profile (PAGE.html?bench=N&profile): the page must
report the show's frame time and the bare loop's, no WebGL error, a bare loop
that draws the show's picture (PSNR against the graph's frame), a row for
each of the show's drawing passes, and node times that add up to about the
profiled frame (the waits before and after each node leave only the
evaluation of the other nodes between them). Consistency, not speed: no
figure is compared with a time.

    bench_profile_check.py PAGE.html

Prints one line per check and "N passed, N failed"; exit 1 on a failure.
"""
import os
import re
import sys

from live_show_check import Browser, wait_for

SIZE = "480x202"
FRAMES = 2
# The least share of the profiled frame the drawing nodes must cover.
COVERED = 0.75
# The bare loop's picture against the graph's, as the browser's frames
# against native captures.
PSNR = 35
# The show's drawing passes: program and how many nodes run it.
PASSES = {"33 scene": 1, "17 blur pyramid": 2, "18 bloom composite": 2, "28 colour grade": 1}


def main(page):
    url = "file://%s?bench=%d&size=%s&profile" % (os.path.realpath(page), FRAMES, SIZE)
    browser = Browser(url, dict(os.environ))
    try:
        done = wait_for(browser, "document.body.dataset.profileFrameMs", 600)
        data = browser.evaluate("Object.assign({}, document.body.dataset)") or {}
        status = browser.evaluate("document.getElementById('status').textContent")
    finally:
        browser.close()
    results = []

    def check(ok, text):
        results.append(ok)
        print(("ok   " if ok else "FAIL ") + text)

    if not done:
        check(False, "the page reported no profile (status: %s)" % status)
    else:
        check(data.get("glErrors") == "none", "no WebGL error (%s)" % data.get("glErrors"))
        show, bare = float(data.get("frameMs", 0)), float(data.get("bareMs", 0))
        check(show > 0 and bare > 0, "show frame %.2f ms and bare loop %.2f ms reported" % (show, bare))
        same = float(data.get("barePsnr", 0))
        check(same >= PSNR, "the bare loop draws the show's picture (PSNR %.2f dB, at least %d)" % (same, PSNR))
        table = data.get("profile", "")
        for program, count in PASSES.items():
            rows = len(re.findall(r"^\s*\d+\s+\w+\s+%s\s+[0-9.]+\s" % re.escape(program), table, re.M))
            check(rows == count, "%d row(s) of '%s' in the profile (found %d)" % (count, program, rows))
        frame, nodes = float(data["profileFrameMs"]), float(data.get("profileNodesMs", 0))
        check(frame > 0 and COVERED * frame <= nodes <= frame * 1.001,
              "drawing nodes %.2f ms of the profiled frame %.2f ms (at least %d %%)" % (nodes, frame, COVERED * 100))
    print("profile: %d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: bench_profile_check.py PAGE.html")
    sys.exit(main(sys.argv[1]))
