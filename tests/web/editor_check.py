#!/usr/bin/python3
"""The editor in the browser page, in headless Chromium: F2 opens the
Problems panel over the show, drawn in its place and nowhere else, and
closes it, the picture then the one before it opened; ?edit opens the page
with it (over a show of one colour, where every pixel tells), and draws it
again once a lost WebGL context is back; a key typed into the panel's
field is the field's, not the show's (Space does not pause), while the same
key with no field focused pauses the show; the panels' places go to the
browser's local storage; Ctrl+S downloads the show as a
.vxshow file which the native player loads: the invitation's own source,
and for a show of ?project= (a compiled show beside the page) a text the
native player draws the same frame from as from the show it was compiled
from.

    editor_check.py PAGE.html VANTORIX PROJECT_GEN

VANTORIX is the native player, PROJECT_GEN the native build's
tools/vx_project_gen. The page is served from a folder of its own without
music (the show runs silent, its clock running all the same). Prints one
line per check and "N passed, N failed"; exit 1 on a failure.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

from frame_psnr import read_png
from live_show_check import Browser, checker, page_site, serve, until, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
WINDOW = (480, 270)
# The Problems panel's place the first time it opens (editor/problems_panel.h),
# in CSS pixels of the window: x, y, width, height.
PANEL = (10, 10, 300, 140)
# The middle of the panel's filter field, under its title bar.
FIELD = (150, 46)
# Seconds to wait for what the page does at once: a bound for a failure.
SOON = 120
# Seconds a negative check watches for what must not happen.
QUIET = 2.0
# The show's grain changes with each frame drawn: a paused picture drawn
# twice differs by a little everywhere. The panel differs by far more.
PANEL_DIFFERENCE = 20.0   # least mean difference (of 255) where the panel is
GRAIN_FACTOR = 3.0        # what the panel leaves elsewhere: at most this times the grain, plus
GRAIN_FLOOR = 1.0         # this
# A small show of its own for ?project=: the screen cleared to a colour of
# constant inputs, which the downloaded text must carry to the last bit.
COLOURED = {
    "format": "vantorix-show", "version": 1, "endTime": 600, "root": "screen",
    "nodes": [
        {"index": 0, "name": "screen", "kind": "ClearNode",
         "inputs": [{"type": "float", "value": 0.1}, {"type": "float", "value": 0.35},
                    {"type": "float", "value": 0.7000001}, {"type": "int", "value": 0},
                    {"type": "framebuffer", "source": -31337, "value": 0},
                    {"type": "int", "value": 1920}, {"type": "int", "value": 810}],
         "outputs": [{"type": "framebuffer", "passThrough": 4}, {"type": "int", "passThrough": 5},
                     {"type": "int", "passThrough": 6}]},
    ],
}
CTRL = 2  # DevTools' modifier bit
# A place of the panel's kept in the browser's storage, as ImGui writes it.
KEPT_PLACE = (150, 100, 280, 130)
KEPT_PLACE_INI = "[Window][Problems]\nPos=150,100\nSize=280,130\nCollapsed=0\n"


def picture(browser):
    """The window's picture as a height x width x 3 array."""
    data = browser.call("Page.captureScreenshot", {"format": "png"}, browser.session)["data"]
    width, height, rgb = read_png(base64.b64decode(data))
    return numpy.frombuffer(bytes(rgb), dtype=numpy.uint8).reshape(height, width, 3).astype(float)


def inside(shape, place=PANEL):
    """A mask of the panel's place."""
    mask = numpy.zeros(shape[:2], dtype=bool)
    x, y, w, h = place
    mask[y:y + h, x:x + w] = True
    return mask


def difference(a, b, mask):
    """The mean difference of two pictures over the mask's pixels."""
    return float(numpy.abs(a - b)[mask].mean())


def native_frame(vantorix, show, seconds):
    """The native player's frame of `show` at `seconds`, or None with why."""
    out = tempfile.mkdtemp()
    os.rmdir(out)
    run = subprocess.run([vantorix, "--project", show, "--capture", out, "--mode", "480x270", "--scale", "0.25",
                          "--start", str(seconds), "--frames", "1"],
                         env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"),
                         capture_output=True, text=True)
    frame = os.path.join(out, "frame-000000.png")
    try:
        if run.returncode != 0 or not os.path.exists(frame):
            return None, (run.stderr.strip().splitlines() or ["exit %d" % run.returncode])[-1]
        with open(frame, "rb") as f:
            return f.read(), ""
    finally:
        shutil.rmtree(out, ignore_errors=True)


class Page:
    def __init__(self, browser):
        self.browser = browser

    def data(self, name):
        return self.browser.evaluate("document.body.dataset.%s" % name)

    def frames(self):
        return int(self.data("framesDrawn") or 0)

    def settle(self, frames=3):
        """Until the page has drawn `frames` more frames."""
        drawn = self.frames()
        return wait_for(self.browser, "parseInt(document.body.dataset.framesDrawn) >= %d" % (drawn + frames), SOON)

    def key(self, key, code, modifiers=0):
        for kind in ("keyDown", "keyUp"):
            self.browser.call("Input.dispatchKeyEvent",
                              {"type": kind, "key": key, "code": code, "modifiers": modifiers},
                              self.browser.session)

    def move(self, x, y):
        self.browser.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y},
                          self.browser.session)

    def toggle(self, state):
        """F2; the editor's state once it is `state` (None if it never is)
        and the picture of a frame drawn after."""
        self.key("F2", "F2")
        flag = wait_for(self.browser, "document.body.dataset.editing === '%s' && '%s'" % (state, state), SOON)
        self.settle()
        return flag, picture(self.browser)

    def downloads(self, folder):
        self.browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})

    def open(self, check, query):
        """Loads the page with `query`, waits for its start screen and starts
        the show with a click outside the panel's place."""
        self.browser.call("Emulation.setDeviceMetricsOverride",
                          {"width": WINDOW[0], "height": WINDOW[1], "deviceScaleFactor": 1, "mobile": False},
                          self.browser.session)
        shown = wait_for(self.browser, "!document.getElementById('start').hidden", 300)
        check("start screen%s" % query, bool(shown), "shown after the programs compiled" if shown else
              "never shown (status %r)" % self.browser.evaluate("document.getElementById('status').textContent"))
        if not shown:
            return False
        self.browser.click(400, 220)
        return wait_for(self.browser, "document.body.dataset.framesDrawn", SOON) is not None


def download(folder, name):
    """The downloaded file's bytes once Chromium has written it whole."""
    path = os.path.join(folder, name)
    done = until(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), SOON)
    if not done:
        return None
    with open(path, "rb") as f:
        return f.read()


def check_invitation(check, page, work, vantorix):
    """The invitation without ?edit: F2 opens the panel over the show and
    closes it again, the field's keys, Ctrl+S."""
    browser = page.browser
    if not page.open(check, ""):
        return
    check("without ?edit the editor is closed", page.data("editing") is None,
          "data-editing %s" % page.data("editing"))
    # Paused at 45 s exactly (the seeks of a paused show land on the frame).
    page.key(" ", "Space")
    wait_for(browser, "document.body.dataset.paused === 'yes' && 'yes'", SOON)
    page.key("Home", "Home")
    page.key("ArrowUp", "ArrowUp")
    for _ in range(3):
        page.key("ArrowRight", "ArrowRight")
    wait_for(browser, "document.body.dataset.showTime === '45.000' && '45.000'", SOON)
    page.settle()
    never = picture(browser)
    page.settle()
    never_again = picture(browser)
    mask = inside(never.shape)
    grain_in, grain_out = difference(never, never_again, mask), difference(never, never_again, ~mask)

    opened_flag, opened = page.toggle("open")
    panel_in, panel_out = difference(opened, never, mask), difference(opened, never, ~mask)
    check("F2 opens the panel, drawn in its place and nowhere else",
          opened_flag == "open" and panel_in >= PANEL_DIFFERENCE
          and panel_out <= GRAIN_FACTOR * grain_out + GRAIN_FLOOR,
          "editor %s; against the picture before: %.2f where the panel is (at least %.0f), %.2f elsewhere "
          "(the grain of two frames: %.2f there, %.2f elsewhere)"
          % (opened_flag, panel_in, PANEL_DIFFERENCE, panel_out, grain_in, grain_out))
    # No field has the keyboard: the show's keys are the show's.
    page.key("ArrowRight", "ArrowRight")
    moved = wait_for(browser, "document.body.dataset.showTime === '50.000' && '50.000'", SOON)
    page.key("ArrowLeft", "ArrowLeft")
    back = wait_for(browser, "document.body.dataset.showTime === '45.000' && '45.000'", SOON)
    check("the show's keys reach the show while the editor is open", bool(moved and back),
          "45 s, then %s s, then %s s" % (moved, back))

    closed_flag, closed = page.toggle("closed")
    closed_in, closed_out = difference(closed, never, mask), difference(closed, never, ~mask)
    check("F2 closes it: the picture is the one before it opened",
          closed_flag == "closed" and closed_in <= GRAIN_FACTOR * grain_in + GRAIN_FLOOR
          and closed_out <= GRAIN_FACTOR * grain_out + GRAIN_FLOOR,
          "editor %s; against the picture before: %.2f where the panel was, %.2f elsewhere"
          % (closed_flag, closed_in, closed_out))
    # Closed, the panels' places are in the page's local storage.
    kept = browser.evaluate("localStorage.getItem('vantorix.editor.ini')")
    check("the panels' places are kept in the browser's storage", "[Window][Problems]" in (kept or ""),
          "stored: %r" % (kept or "").splitlines()[:3])

    # Open again and playing, a click into the filter field; the keys typed
    # there are the field's: Space does not pause the show.
    page.toggle("open")
    page.key(" ", "Space")
    wait_for(browser, "document.body.dataset.paused === 'no' && 'no'", SOON)
    page.move(*FIELD)
    page.settle()
    browser.click(*FIELD)
    page.settle()
    empty_field = picture(browser)
    for key, code in (("x", "KeyX"), (" ", "Space"), ("y", "KeyY")):
        page.key(key, code)
    time.sleep(QUIET)
    page.settle()
    typed = picture(browser)
    field_mask = numpy.zeros(typed.shape[:2], dtype=bool)
    field_mask[FIELD[1] - 6:FIELD[1] + 6, PANEL[0] + 8:PANEL[0] + 40] = True
    check("keys typed into the field do not pause the show",
          page.data("paused") == "no" and difference(typed, empty_field, field_mask) > 5.0,
          "paused %s, the field's first characters changed by %.2f"
          % (page.data("paused"), difference(typed, empty_field, field_mask)))
    # Escape leaves the field (ImGui takes it); Space is the show's again.
    page.key("Escape", "Escape")
    page.settle()
    page.key(" ", "Space")
    paused = wait_for(browser, "document.body.dataset.paused === 'yes' && 'yes'", SOON)
    check("out of the field, Space pauses the show again", paused == "yes", "paused %s" % page.data("paused"))

    folder = os.path.join(work, "downloads")
    os.makedirs(folder)
    page.downloads(folder)
    page.key("s", "KeyS", CTRL)
    saved = download(folder, "invitation.vxshow")
    with open(os.path.join(ROOT, "project", "invitation.vxshow"), "rb") as f:
        source = f.read()
    check("Ctrl+S downloads the invitation's own source", saved == source,
          "%s bytes (the source has %d), status %r" % (None if saved is None else len(saved), len(source),
                                                      browser.evaluate("document.getElementById('status')"
                                                                       ".textContent")))
    if saved is not None:
        frame, why = native_frame(vantorix, os.path.join(folder, "invitation.vxshow"), 44)
        check("the native player plays the downloaded show", frame is not None, why or "a frame at 44 s")
    others = sorted(set(os.listdir(folder)) - {"invitation.vxshow"})
    check("no other file is downloaded", not others, "others: %s" % (others or "none"))

def make_coloured(work, site, project_gen):
    """The coloured show's text in `work` and its compiled blob beside the
    page; the text's path."""
    source = os.path.join(work, "coloured.vxshow")
    with open(source, "w") as f:
        json.dump(COLOURED, f, indent=1)
    subprocess.run([project_gen, source, os.path.join(work, "coloured.cpp"), os.path.join(site, "coloured.blob")],
                   check=True, stdout=subprocess.DEVNULL)
    return source


def check_project(check, page, work, vantorix, source, url):
    """A show of ?project= with ?edit, on a canvas of half the window's
    pixels: the panel in the place the browser's storage keeps for it (in
    the window's pixels), over a lost context, and the show saved: the
    native player draws the same frame from the downloaded text as from the
    show it was compiled from. The browser is on a page of the same site."""
    page.browser.evaluate("localStorage.setItem('vantorix.editor.ini', %s); true" % json.dumps(KEPT_PLACE_INI))
    page.browser.call("Page.navigate", {"url": url}, page.browser.session)
    if not page.open(check, " (?project=coloured.blob&edit)"):
        return
    page.settle()

    def panel_over_colour(name, shot):
        # The canvas has half the window's pixels (?scale=0.5), the panel's
        # place is in the window's: the picture scaled up blurs its edge by
        # a pixel.
        mask = inside(shot.shape, KEPT_PLACE)
        x, y, w, h = KEPT_PLACE
        near = inside(shot.shape, (x - 2, y - 2, w + 4, h + 4))
        colour = shot[-1, -1]
        other = numpy.any(shot != colour, axis=2)
        check(name, page.data("editing") == "open" and other[mask].mean() > 0.5 and not other[~near].any(),
              "editor %s; %.0f %% of the panel's place is not the show's colour %s, %d pixels elsewhere"
              % (page.data("editing"), 100 * other[mask].mean(), colour.astype(int).tolist(), other[~near].sum()))
    panel_over_colour("?edit opens the page with the panel over the show in its kept place, and nothing else",
                      picture(page.browser))
    # A lost context takes ImGui's objects with the show's; once it is back
    # the panel is drawn again, without a WebGL error.
    page.browser.evaluate("window.vxLoseContext = document.getElementById('canvas').getContext('webgl2')"
                          ".getExtension('WEBGL_lose_context'); window.vxLoseContext.loseContext(); true")
    lost = wait_for(page.browser, "document.body.dataset.context === 'lost' && 'lost'", SOON)
    page.browser.evaluate("window.vxLoseContext.restoreContext(); true")
    back = wait_for(page.browser, "document.body.dataset.context === 'restored' && 'restored'", SOON)
    page.settle()
    errors = page.browser.evaluate("(() => { const c = document.getElementById('canvas').getContext('webgl2');"
                                   " const e = []; for (let i = 0; i < 8; ++i) { const x = c.getError();"
                                   " if (!x) break; e.push(x); } return e.join(' ') || 'none'; })()")
    check("the context lost and back, without a WebGL error", lost == "lost" and back == "restored"
          and errors == "none", "context %s then %s, errors %s" % (lost, back, errors))
    panel_over_colour("the panel is drawn again on the restored context", picture(page.browser))
    folder = os.path.join(work, "project-downloads")
    os.makedirs(folder)
    page.downloads(folder)
    page.key("s", "KeyS", CTRL)
    saved = download(folder, "coloured.vxshow")
    check("Ctrl+S downloads the show of ?project=", saved is not None,
          "%s bytes, status %r" % (None if saved is None else len(saved),
                                   page.browser.evaluate("document.getElementById('status').textContent")))
    if saved is None:
        return
    want, why_want = native_frame(vantorix, source, 1)
    got, why_got = native_frame(vantorix, os.path.join(folder, "coloured.vxshow"), 1)
    check("the native player draws the same frame from the downloaded text",
          want is not None and got == want,
          "original: %s; downloaded: %s" % (why_want or "a frame", why_got or ("the same frame" if got == want
                                                                                else "another frame")))


def main(page_file, vantorix, project_gen):
    results = []
    check = checker(results)
    work, site = page_site(page_file)
    coloured = make_coloured(work, site, project_gen)
    server, port = serve(site)
    try:
        site_url = "http://127.0.0.1:%d/" % port
        project_url = site_url + "vantorix.html?project=coloured.blob&edit&scale=0.5"
        # The show of ?project= starts on a page of the site that is not the
        # player's (not found), whose storage is the player's.
        sessions = ((site_url + "vantorix.html?scale=1", lambda page: check_invitation(check, page, work, vantorix)),
                    (site_url + "not-the-player",
                     lambda page: check_project(check, page, work, vantorix, coloured, project_url)))
        for url, run in sessions:
            browser = Browser(url, dict(os.environ))
            try:
                run(Page(browser))
            finally:
                browser.close()
    finally:
        server.terminate()
        server.wait()
    shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    print("editor: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: editor_check.py PAGE.html VANTORIX PROJECT_GEN")
    sys.exit(main(*sys.argv[1:]))
