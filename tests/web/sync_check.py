#!/usr/bin/python3
"""The browser's editor link: the page plays a show with sync tracks
(?project=) and follows a sync editor over a WebSocket (?sync=), here the
test editor of tests/web/sync_editor.py, in headless Chromium driven over
the DevTools pipe.

    sync_check.py PAGE.html VX_PROJECT_GEN [HTTP_PORT]

The page is served on HTTP_PORT, or without one (or with 0) on a free port of
this machine's; the test editor listens on a free port of its own.

The show is made here: its root clears the screen to the colour of three
sync tracks (red, green, blue), so what the page draws is read back from the
middle of the picture. Its keys come from a .rocket file compiled into its
blob with the build's own generator. Checked:
- the frame hook (?t=) draws the blob's keys at that time, with no editor;
- a project that is missing or does not load, and a ?sync= that is not an
  editor's address, are one clear status line each;
- the live show greets the editor with a text message, asks for the three
  tracks in order, one binary message a command, and draws the editor's
  keys in place of the blob's; PAUSE holds it, SET_ROW puts it exactly on
  the row's first frame, SET_KEY and DELETE_KEY show in the picture; a
  SET_ROW past the show's end puts it on its last row, and its own seek past
  the end on its last frame;
- while playing it sends each new row once, while paused none; its own keys
  (a seek, Space) are told once; SAVE_TRACKS gets a line that a page cannot
  write files; the time line shows the row, bar and "editor connected";
- the editor closing, and no editor listening for a while: one line, the
  show plays on, and the page connects again by itself and asks for every
  track again, whose keys replace the old ones;
- hostile editors (an unknown command, a value that is no number, a track
  never asked for, a row past the show's clock, a half command cut off, a
  greeting that is not an editor's): the page drops the connection with a
  line, draws on, and connects again; an editor that answers the greeting in
  a text message is still one.

Prints one line per check and "N passed, N failed"; exit 1 on a failure.
Debian's python3 with python3-websockets, and chromium (scripts/deps.sh web).
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "sync"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "sync_editor"))
import editor_wire as wire  # noqa: E402
import track_values as tv  # noqa: E402
from frame_psnr import read_png  # noqa: E402
from live_show_check import Browser, serve, wait_for  # noqa: E402
from sync_editor import WebSocketEditor  # noqa: E402

BPM, ROWS_PER_BEAT = 130, 4   # 8.67 rows a second: rows do not fall on whole frames
TRACKS = ["clear:red", "clear:green", "clear:blue"]
S, L, SM = wire.STEP, wire.LINEAR, wire.SMOOTH
# The keys of the show's .rocket file, carried in its blob.
SHOW_KEYS = {"clear:red": [(0, 0.25, S)], "clear:green": [(0, 0.1, L), (100, 0.9, S)], "clear:blue": [(0, 0.5, S)]}
# What the test editor holds: they replace the blob's when the page asks.
EDITOR_KEYS = {"clear:red": [(0, 0.75, S)], "clear:green": [(0, 0.0, L), (64, 1.0, S)],
               "clear:blue": [(0, 0.2, SM), (80, 0.6, S)]}
# What it holds after it comes back: no keys for blue any more.
EDITOR_KEYS_LATER = {"clear:red": [(0, 0.4, S)], "clear:green": [(0, 1.0, S)]}
HOOK_SECONDS = 5.0
# 8-bit steps between a drawn channel and the track's value.
TOLERANCE = 2
# Seconds to wait for what the page does at once (a frame, a message): a
# bound for a failure, not a pace, so generous for a loaded machine.
SOON = 60
# Seconds a negative check watches for what must not happen.
QUIET = 1.5

SHOW = {
    "format": "vantorix-show", "version": 1, "endTime": 99999, "root": "screen",
    "sync": {"bpm": BPM, "rowsPerBeat": ROWS_PER_BEAT, "file": "keys.rocket"},
    "nodes": [
        {"index": 0, "name": "tracks", "kind": "SyncNode", "tracks": TRACKS, "inputs": [],
         "outputs": ["float", "float", "float"]},
        {"index": 1, "name": "screen", "kind": "ClearNode",
         "inputs": [{"type": "float", "from": "tracks", "output": 0},
                    {"type": "float", "from": "tracks", "output": 1},
                    {"type": "float", "from": "tracks", "output": 2},
                    {"type": "int", "value": 0},
                    {"type": "framebuffer", "source": -31337, "value": 0},
                    {"type": "int", "value": 1920}, {"type": "int", "value": 810}],
         "outputs": [{"type": "framebuffer", "passThrough": 4}, {"type": "int", "passThrough": 5},
                     {"type": "int", "passThrough": 6}]},
    ],
}


def rocket_text(keys):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<sync rows="10000">', "<tracks>"]
    for name in TRACKS:
        lines.append('<track name="%s">' % name)
        for row, value, interpolation in keys.get(name, []):
            lines.append('<key row="%d" value="%r" interpolation="%d"/>' % (row, value, interpolation))
        lines.append("</track>")
    lines += ["</tracks>", "</sync>"]
    return "\n".join(lines) + "\n"


def make_site(site, page, project_gen):
    """The page, its music, the show's blob and a blob that does not load."""
    os.makedirs(site)
    shutil.copy(page, os.path.join(site, "vantorix.html"))
    for name in ("intro.ogg", "loop.ogg"):
        beside = os.path.join(os.path.dirname(os.path.abspath(page)), name)
        if os.path.exists(beside):
            shutil.copy(beside, site)
    source = os.path.join(site, "..", "show")
    os.makedirs(source)
    with open(os.path.join(source, "synced.vxshow"), "w") as f:
        json.dump(SHOW, f, indent=1)
    with open(os.path.join(source, "keys.rocket"), "w") as f:
        f.write(rocket_text(SHOW_KEYS))
    subprocess.run([project_gen, os.path.join(source, "synced.vxshow"), os.path.join(source, "synced.cpp"),
                    os.path.join(site, "synced.blob")], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(site, "synced.blob"), "rb") as f:
        blob = f.read()
    # The fixed sections cut short: the loader reads past its end.
    with open(os.path.join(site, "cut.blob"), "wb") as f:
        f.write(blob[:3000])


def expected_colour(keys, row):
    """The 8-bit colour the tracks clear to at a row."""
    out = []
    for name in TRACKS:
        value = tv.float32(tv.value_at(keys.get(name, []), row))
        out.append(round(min(max(value, 0.0), 1.0) * 255))
    return tuple(out)


def colour_of_png(data):
    width, height, rgb = read_png(data)
    middle = (height // 2 * width + width // 2) * 3
    return tuple(rgb[middle:middle + 3])


def close_to(a, b):
    return a is not None and b is not None and all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


class Page:
    """The page in the browser: its data attributes, its picture."""

    def __init__(self, browser):
        self.browser = browser

    def data(self, name):
        return self.browser.evaluate("document.body.dataset.%s" % name)

    def status(self):
        return self.browser.evaluate("document.getElementById('status').textContent")

    def log(self):
        return (self.data("syncLog") or "").split("\n")

    def colour(self):
        """The middle of what the page shows."""
        shot = self.browser.call("Page.captureScreenshot", {
            "format": "png", "clip": {"x": 236, "y": 131, "width": 8, "height": 8, "scale": 1}},
            self.browser.session)
        return colour_of_png(base64.b64decode(shot["data"]))

    def wait_colour(self, expected, seconds=SOON):
        end = time.monotonic() + seconds
        while True:
            seen = self.colour()
            if close_to(seen, expected) or time.monotonic() > end:
                return seen
            time.sleep(0.1)

    def wait_line(self, text, seconds=SOON, after=0):
        """The first line of the link's log from index `after` on that holds `text`."""
        def found():
            lines = self.log()[after:]
            return next((line for line in lines if text in line), None)
        return self._until(found, seconds)

    @staticmethod
    def _until(predicate, seconds):
        end = time.monotonic() + seconds
        while True:
            value = predicate()
            if value or time.monotonic() > end:
                return value
            time.sleep(0.1)

    def frame(self):
        return int(self.data("frame") or -1)

    def drawn(self):
        return int(self.data("framesDrawn") or 0)

    def row(self):
        return int(self.data("row") or -1)


def main(page, project_gen, port):
    results = []

    def check(name, ok, detail):
        results.append(bool(ok))
        print("%s %s: %s" % ("ok  " if ok else "FAIL", name, detail))
        return ok

    work = tempfile.mkdtemp()
    site = os.path.join(work, "site")
    make_site(site, page, project_gen)
    server, port = serve(site, port)
    base = "http://127.0.0.1:%d/vantorix.html" % port
    editor = None
    browser = None
    try:
        editor = WebSocketEditor(EDITOR_KEYS).start()
        browser = Browser(base + "?project=synced.blob&t=%g&size=480x202" % HOOK_SECONDS, dict(os.environ))
        page_ = Page(browser)
        check_hook(check, browser)
        check_refusals(check, browser, page_, base)
        browser.call("Page.navigate", {"url": base + "?project=synced.blob&scale=0.25&sync=ws://127.0.0.1:%d"
                                       % editor.port}, browser.session)
        check_live(check, browser, page_, editor)
    finally:
        if browser:
            browser.close()
        if editor:
            editor.stop()
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    print("sync: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


def check_hook(check, browser):
    src = wait_for(browser, "document.getElementById('frame') && document.getElementById('frame').src", 600)
    status = browser.evaluate("document.getElementById('status').textContent")
    if not check("the frame hook draws a fetched project", src, "status: %s" % status):
        return
    seen = colour_of_png(base64.b64decode(src.split(",", 1)[1]))
    row = tv.row_at(BPM, ROWS_PER_BEAT, round(HOOK_SECONDS * 44100) / 44100.0)
    expected = expected_colour(SHOW_KEYS, row)
    check("its picture is the blob's keys at the time", close_to(seen, expected),
          "%s at row %.3f, expected %s" % (seen, row, expected))


def check_refusals(check, browser, page, base):
    cases = [
        ("?project=missing.blob", "PROJECT: cannot fetch missing.blob from beside the page (HTTP 404"),
        ("?project=cut.blob", "PROJECT: cut.blob does not load: "),
        ("?project=../synced.blob", "project must name a file beside the page"),
        ("?project=synced.blob&sync=http://127.0.0.1:1339", "sync must be ws://HOST:PORT or wss://HOST:PORT"),
        ("?project=synced.blob&sync=ws://127.0.0.1:1339/path", "sync must be ws://HOST:PORT"),
        ("?sync=ws://127.0.0.1:1339", "SYNC: the show has no sync tracks to follow"),
        # An address of the right form that the browser's URL parser refuses.
        ("?project=synced.blob&sync=ws://999.0.0.1:1339", "SYNC: the browser takes no editor at ws://999.0.0.1:1339: "),
    ]
    for query, text in cases:
        browser.call("Page.navigate", {"url": base + query}, browser.session)
        status = wait_for(browser, "(document.getElementById('status').textContent.indexOf(%s) >= 0) && "
                                   "document.getElementById('status').textContent" % json.dumps(text), SOON)
        check("refused: " + query, status, repr(status or page.status()))


def check_live(check, browser, page, editor):
    started = wait_for(browser, "!document.getElementById('start').hidden && "
                                "document.querySelector('#start h1').textContent", 600)
    if not check("start screen of the project", started == "synced.blob", "title %r" % started):
        return
    browser.click(200, 100)

    link = editor.wait_connection(1, SOON)
    if not check("the page connects after the click", link, "%d connections" % len(editor.links)):
        return
    asked = editor.wait(lambda: len(link.asked) >= 3 and link.asked, SOON)
    check("greets with a text message, asks for every track in order, a binary message a command",
          link.greeting == (True, wire.PLAYER_GREETING) and asked == TRACKS and not link.faults,
          "greeting %r, asked %r, faults %r" % (link.greeting, asked, link.faults))
    line = page.wait_line("connected to the editor at ws://127.0.0.1:%d; asked for 3 tracks" % editor.port)
    check("says it connected", line, repr(line or page.log()))

    # As a real editor does when a player connects.
    link.send(wire.pause(True), wire.set_row(0))
    wait_for(browser, "document.body.dataset.paused === 'yes' && document.body.dataset.frame === '0'", SOON)
    seen = page.wait_colour(expected_colour(EDITOR_KEYS, 0))
    check("PAUSE and SET_ROW 0: the editor's keys at row 0, not the blob's",
          page.data("paused") == "yes" and page.frame() == 0 and close_to(seen, expected_colour(EDITOR_KEYS, 0)),
          "paused %s, frame %d, colour %s, expected %s" % (page.data("paused"), page.frame(), seen,
                                                         expected_colour(EDITOR_KEYS, 0)))

    first = tv.first_frame_of_row(BPM, ROWS_PER_BEAT, 37)
    link.send(wire.set_row(37))
    wait_for(browser, "document.body.dataset.frame === '%d'" % first, SOON)
    expected = expected_colour(EDITOR_KEYS, tv.row_at(BPM, ROWS_PER_BEAT, first / 44100.0))
    seen = page.wait_colour(expected)
    check("SET_ROW 37 puts the show on the row's first frame exactly",
          page.frame() == first and page.row() == 37 and close_to(seen, expected),
          "frame %d (expected %d), row %d, colour %s, expected %s" % (page.frame(), first, page.row(), seen, expected))

    keyed = dict(EDITOR_KEYS, **{"clear:red": [(0, 0.75, S), (37, 0.2, S)]})
    link.send(wire.set_key(0, 37, 0.2, S))
    seen = page.wait_colour(expected_colour(keyed, 37))
    check("SET_KEY shows", close_to(seen, expected_colour(keyed, 37)),
          "%s, expected %s" % (seen, expected_colour(keyed, 37)))
    link.send(wire.delete_key(0, 37))
    seen = page.wait_colour(expected_colour(EDITOR_KEYS, 37))
    check("DELETE_KEY shows", close_to(seen, expected_colour(EDITOR_KEYS, 37)),
          "%s, expected %s" % (seen, expected_colour(EDITOR_KEYS, 37)))

    # The editor's cursor past the show's end (49999.5 s), then the page's
    # own seek past it: the show stays, at its last row, then its last frame.
    last = tv.last_show_row(BPM, ROWS_PER_BEAT, SHOW["endTime"])
    last_row_frame = tv.first_frame_of_row(BPM, ROWS_PER_BEAT, last)
    link.send(wire.set_row(500000))
    wait_for(browser, "document.body.dataset.frame === '%d'" % last_row_frame, SOON)
    check("SET_ROW past the end: the show's last row", page.frame() == last_row_frame and page.row() == last,
          "frame %d (expected %d), row %d (expected %d)" % (page.frame(), last_row_frame, page.row(), last))
    last_frame = tv.last_frame_before(SHOW["endTime"])
    browser.key("ArrowUp", "ArrowUp")
    wait_for(browser, "document.body.dataset.frame !== '%d'" % last_row_frame, SOON)
    check("ArrowUp past the end: the show's last frame", page.frame() == last_frame,
          "frame %d (expected %d)" % (page.frame(), last_frame))
    link.send(wire.set_row(37))
    wait_for(browser, "document.body.dataset.frame === '%d'" % first, SOON)

    browser.key("Tab", "Tab")
    line = wait_for(browser, "document.getElementById('overlay').textContent", SOON)
    check("the time line shows row, bar and the editor", line and "  row 37  bar 3:2  editor connected  " in line,
          repr(line))
    browser.key("Tab", "Tab")

    check_rows(check, browser, page, link)

    before = len(page.log())
    link.send(wire.save_tracks())
    line = page.wait_line("cannot write files", after=before)
    check("SAVE_TRACKS: one line, a page cannot write files", line and page.status() == line,
          "%r, status %r" % (line, page.status()))

    check_return(check, browser, page, editor)
    check_hostile(check, browser, page, editor)


def quiet_rows(link, since):
    """Waits until QUIET seconds pass without a new row; the rows then, or
    None when they keep coming."""
    seen = [len(link.rows(since))]

    def quiet():
        time.sleep(QUIET)
        now = len(link.rows(since))
        if now == seen[0]:
            return True
        seen[0] = now
        return False
    end = time.monotonic() + SOON
    while not quiet():
        if time.monotonic() > end:
            return None
    return link.rows(since)


def check_rows(check, browser, page, link):
    """Rows while playing, each once; none while paused; the page's own keys once."""
    start = time.monotonic()
    link.send(wire.pause(False))
    wait_for(browser, "document.body.dataset.paused === 'no'", SOON)
    editor_rows = lambda: link.rows(start)  # noqa: E731
    link.editor.wait(lambda: len(editor_rows()) >= 12, SOON)
    link.send(wire.pause(True))
    wait_for(browser, "document.body.dataset.paused === 'yes'", SOON)
    quiet_rows(link, start)  # the rows already on their way come in
    rows = editor_rows()
    held = page.row()
    check("playing: every new row once, rising from the row it was at",
          len(rows) >= 12 and 38 <= rows[0] <= 40 and all(b > a for a, b in zip(rows, rows[1:])) and
          rows[-1] <= held and not link.faults,
          "%d rows %s, paused at row %d, faults %r" % (len(rows), rows[:20], held, link.faults))
    time.sleep(QUIET)
    check("paused: no row", len(editor_rows()) == len(rows), "%d rows after the pause"
          % (len(editor_rows()) - len(rows)))

    # The page's own keys: a seek while paused, Space to play, Space to hold.
    sent = time.monotonic()
    browser.key("ArrowRight", "ArrowRight")
    link.editor.wait(lambda: link.rows(sent), SOON)
    time.sleep(QUIET)  # no second row
    told = link.rows(sent)
    at = page.row()
    check("the page's own seek: its row once", told == [at] and at > held, "rows %s, page at row %d" % (told, at))

    sent = time.monotonic()
    browser.key(" ", "Space")
    link.editor.wait(lambda: len(link.rows(sent)) >= 3, SOON)
    told = link.rows(sent)
    check("Space plays: its row once, then each new row as it plays",
          told[:1] == [at] and all(b > a for a, b in zip(told, told[1:])), "rows %s from row %d" % (told, at))

    browser.key(" ", "Space")
    wait_for(browser, "document.body.dataset.paused === 'yes'", SOON)
    holds = page.row()
    link.editor.wait(lambda: link.rows(start)[-1:] == [holds], SOON)  # the row told on its way
    sent = time.monotonic()
    time.sleep(QUIET)
    told = link.rows(start)
    check("Space holds: the row it holds at goes last, then none",
          told[-1] == page.row() and not link.rows(sent), "last rows %s, held at row %d, %d after"
          % (told[-3:], page.row(), len(link.rows(sent))))


def check_return(check, browser, page, editor):
    """The editor closes; later it stops listening for a while."""
    editor.table = dict(EDITOR_KEYS_LATER)
    count = len(editor.links)
    before = len(page.log())
    drawn = page.drawn()
    editor.links[-1].close()
    line = page.wait_line("went away", after=before)
    check("the editor closing: one line", line, repr(line))
    link = editor.wait_connection(count + 1, SOON)
    asked = link and editor.wait(lambda: len(link.asked) >= 3 and link.asked, SOON)
    expected = expected_colour(EDITOR_KEYS_LATER, page.row())
    seen = page.wait_colour(expected)
    check("connects again, asks for every track again, and the new keys replace the old",
          asked == TRACKS and close_to(seen, expected) and page.drawn() > drawn,
          "asked %r, colour %s, expected %s" % (asked, seen, expected))

    before = len(page.log())
    count = len(editor.links)
    editor.stop_listening()
    page.wait_line("went away", after=before)
    time.sleep(3.5)  # retries meanwhile, quietly
    quiet = [line for line in page.log()[before:] if line]
    editor_state = page.data("editor")
    editor.listen()
    link = editor.wait_connection(count + 1, SOON)
    check("no editor listening: one line, retries are quiet, the show draws on",
          len(quiet) == 1 and "went away" in quiet[0] and editor_state == "no editor",
          "lines %r, data-editor %r" % (quiet, editor_state))
    asked = link and editor.wait(lambda: len(link.asked) >= 3 and link.asked, SOON)
    line = page.wait_line("connected to the editor", after=before)
    check("the editor back: the page connects again by itself", asked == TRACKS and line,
          "asked %r, %r" % (asked, line))


def check_hostile(check, browser, page, editor):
    key = wire.set_key(0, 0, 0.5, S)
    cases = [
        ("an unknown command", wire.set_row(1) + bytes([9]), "command 9, which no editor sends"),
        ("a value that is no number", wire.set_key_bits(0, 0, 0x7fc00000), "not a finite number"),
        ("a track never asked for", wire.set_key(99, 0, 1.0), "track 99"),
        ("a row past the show's clock", wire.set_row(0xffffffff), "past the last row of the show's clock"),
        ("a half command, then the connection cut", key[:6], "in the middle of a command"),
        ("a greeting that is not an editor's", None, "not a sync editor's greeting"),
    ]
    for name, data, text in cases:
        count = len(editor.links)
        link = editor.links[-1]
        before = len(page.log())
        drawn = page.drawn()
        if data is None:
            editor.answer = b"hello, world"
            link.close()
            link = editor.wait_connection(count + 1, SOON)
            count += 1
        else:
            link.send(data)
            if text == "in the middle of a command":
                time.sleep(0.3)
                link.abort()
        closed = link is not None and link.closed.wait(SOON)
        line = page.wait_line(text, after=before)
        editor.answer = wire.EDITOR_GREETING
        again = editor.wait_connection(count + 1, SOON)
        asked = again and editor.wait(lambda: len(again.asked) >= 3 and again.asked, SOON)
        check("hostile editor, %s: a line, dropped, draws on, connects again" % name,
              closed and line and asked == TRACKS and page.drawn() > drawn,
              "closed %s, line %r, asked again %r, frames drawn %d -> %d"
              % (closed, line, asked, drawn, page.drawn()))

    # Not hostile: an editor whose answer comes as text is read as the
    # same bytes (the browser hands text over with a zero after it).
    count = len(editor.links)
    before = len(page.log())
    editor.answer = wire.EDITOR_GREETING.decode()
    editor.links[-1].close()
    link = editor.wait_connection(count + 1, SOON)
    asked = link and editor.wait(lambda: len(link.asked) >= 3 and link.asked, SOON)
    line = page.wait_line("connected to the editor", after=before)
    editor.answer = wire.EDITOR_GREETING
    expected = expected_colour(EDITOR_KEYS_LATER, page.row())
    seen = page.wait_colour(expected)
    check("an editor that answers in a text message: connected, and its keys drawn",
          asked == TRACKS and line and close_to(seen, expected) and not link.faults,
          "asked %r, %r, colour %s, expected %s" % (asked, line, seen, expected))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: sync_check.py PAGE.html VX_PROJECT_GEN [HTTP_PORT]")
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 0))
