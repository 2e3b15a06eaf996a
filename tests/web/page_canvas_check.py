#!/usr/bin/python3
"""The live page and its canvas in headless Chromium: the render targets
follow the canvas's letterbox as the window grows and shrinks, and a lost
WebGL context (forced with WEBGL_lose_context) puts a line on the page and
stops the drawing until the context comes back, when the show is built
again and draws the picture it drew before.

    page_canvas_check.py PAGE.html

The page is served from a folder of its own without music (the show runs
silent, its clock running all the same). Prints one line per check and
"N passed, N failed"; exit 1 on a failure.
"""
import base64
import os
import shutil
import subprocess
import sys
import time

from live_show_check import Browser, checker, page_site, serve, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
# ?scale=0.25: a canvas of a quarter of the window's pixels, so that the
# larger windows cost the software renderer little.
SCALE = 0.25
# Windows (CSS pixels, device scale 1): larger, larger again, then smaller
# than the first.
WINDOWS = [(480, 270), (960, 540), (1280, 720), (320, 180)]
# The paused picture before the loss against the one after the return; the
# colour grade's grain changes with each frame drawn.
PSNR = 30
# Seconds to wait for what the page does at once: a bound for a failure.
SOON = 120
# Seconds a negative check watches for what must not happen.
QUIET = 2.0


def letterbox(width, height):
    """The render size the page's canvas for a window gives: the canvas is
    the window's pixels times the scale, the targets its letterbox."""
    w, h = max(1, round(width * SCALE)), max(1, round(height * SCALE))
    return "%dx%d" % (w, max(1, w * 810 // 1920))


def screenshot(browser, folder, name):
    data = browser.call("Page.captureScreenshot", {"format": "png"}, browser.session)["data"]
    path = os.path.join(folder, name + ".png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))
    return path


def psnr(a, b):
    out = subprocess.run([sys.executable, os.path.join(HERE, "frame_psnr.py"), a, b], capture_output=True,
                         text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return 0.0


def main(page):
    results = []
    check = checker(results)
    work, site = page_site(page)
    server, port = serve(site)
    browser = None
    try:
        browser = Browser("http://127.0.0.1:%d/vantorix.html?scale=%g" % (port, SCALE), dict(os.environ))

        def window(width, height):
            browser.call("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False},
                         browser.session)

        def data(name):
            return browser.evaluate("document.body.dataset.%s" % name)

        def frames():
            return int(data("framesDrawn") or 0)

        def status():
            return browser.evaluate("document.getElementById('status').textContent")

        window(*WINDOWS[0])
        shown = wait_for(browser, "!document.getElementById('start').hidden", 300)
        check("start screen", bool(shown), "shown after the programs compiled" if shown else "never shown")
        if not shown:
            return 1
        browser.click(100, 50)
        started = wait_for(browser, "document.body.dataset.framesDrawn", SOON)
        check("click starts the show", started is not None, "%s frames drawn" % started)

        for width, height in WINDOWS:
            window(width, height)
            want = letterbox(width, height)
            got = wait_for(browser, "document.body.dataset.renderSize === '%s' && '%s'" % (want, want), SOON)
            drawn = frames()
            going = wait_for(browser, "parseInt(document.body.dataset.framesDrawn) > %d" % (drawn + 1), SOON)
            check("window %dx%d" % (width, height), got == want and bool(going),
                  "render targets %s (want %s), frames %s" % (data("renderSize"), want,
                                                           "go on" if going else "stopped"))

        # Paused in the first text page, so that the picture before the loss
        # and after the return is the same moment, and one with much in it.
        browser.key("ArrowUp", "ArrowUp")
        for _ in range(3):
            browser.key("ArrowRight", "ArrowRight")
        browser.key(" ", "Space")
        wait_for(browser, "document.body.dataset.paused === 'yes'", SOON)
        paused_at = data("showTime")
        drawn = frames()
        wait_for(browser, "parseInt(document.body.dataset.framesDrawn) > %d" % (drawn + 2), SOON)
        before = screenshot(browser, work, "before")

        browser.evaluate("window.vxLoseContext = document.getElementById('canvas').getContext('webgl2')"
                         ".getExtension('WEBGL_lose_context'); window.vxLoseContext.loseContext(); true")
        lost = wait_for(browser, "document.body.dataset.context === 'lost' && 'lost'", SOON)
        line = status()
        check("a lost context is a line on the page", lost == "lost" and "WebGL context was lost" in (line or ""),
              "status %r" % line)
        drawn = frames()
        time.sleep(QUIET)
        check("drawing stops while it is lost", frames() == drawn, "%d frames, then %d" % (drawn, frames()))
        during = screenshot(browser, work, "during")

        browser.evaluate("window.vxLoseContext.restoreContext(); true")
        back = wait_for(browser, "document.body.dataset.context === 'restored' && 'restored'", SOON)
        going = wait_for(browser, "parseInt(document.body.dataset.framesDrawn) > %d" % (drawn + 2), SOON)
        line = status()
        check("the show is built again when the context is back", back == "restored" and bool(going) and not line,
              "context %s, frames %s, status %r" % (back, "go on" if going else "stopped", line))
        after = screenshot(browser, work, "after")
        same, gone = psnr(before, after), psnr(before, during)
        check("it draws the picture it drew before", same >= PSNR > gone and data("showTime") == paused_at,
              "PSNR %.2f dB (at least %d; %.2f dB while lost) at %s s, paused at %s s"
              % (same, PSNR, gone, data("showTime"), paused_at))
        errors = browser.evaluate("(() => { const c = document.getElementById('canvas').getContext('webgl2');"
                                  " const e = []; for (let i = 0; i < 8; ++i) { const x = c.getError();"
                                  " if (!x) break; e.push(x); } return e.join(' ') || 'none'; })()")
        check("no WebGL error after the return", errors == "none", errors)
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()
    shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    print("canvas: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: page_canvas_check.py PAGE.html")
    sys.exit(main(sys.argv[1]))
