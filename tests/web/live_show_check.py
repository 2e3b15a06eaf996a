#!/usr/bin/env python3
"""Drives the served browser show in headless Chromium over the DevTools pipe:
clicks the start screen, then checks that the music was found, that the
show's clock moves with the music position heard, and that the keys act:
Space holds and resumes, Right +5 s, Up +30 s, Down -30 s but not below 0.

    live_show_check.py URL

Prints one line per check and "N passed, N failed"; exit 1 on a failure.
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.request


class Browser:
    def __init__(self, url):
        self.profile = tempfile.mkdtemp()
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--disable-gpu-compositing", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--autoplay-policy=no-user-gesture-required", "--window-size=480,270",
             "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"],
            pass_fds=(3, 4), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=lambda: self._pipe_fds(to_chrome_r, from_chrome_w))
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.out = os.fdopen(to_chrome_w, "wb")
        self.inp = os.fdopen(from_chrome_r, "rb")
        self.next_id = 0
        self.buffer = b""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Page.navigate", {"url": url}, self.session)

    @staticmethod
    def _pipe_fds(read_end, write_end):
        # Chromium reads commands on fd 3 and answers on fd 4.
        high_read, high_write = os.dup(read_end), os.dup(write_end)
        os.dup2(high_read, 3)
        os.dup2(high_write, 4)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.out.write(json.dumps(message).encode() + b"\0")
        self.out.flush()
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.inp.fileno(), 65536)
                if not chunk:
                    raise RuntimeError("chromium closed the pipe")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, self.session)
        return result.get("result", {}).get("value")

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent",
                      {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1}, self.session)

    def key(self, key, code):
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code}, self.session)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        subprocess.run(["rm", "-rf", self.profile])


def wait_for(browser, expression, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = browser.evaluate(expression)
        if value:
            return value
        time.sleep(0.5)
    return None


def main(url):
    results = []

    def check(name, ok, detail):
        results.append(ok)
        print("%s %s: %s" % ("ok  " if ok else "FAIL", name, detail))

    # The server may still be starting.
    for _ in range(40):
        try:
            urllib.request.urlopen(url, timeout=5).close()
            break
        except OSError:
            time.sleep(0.25)
    browser = Browser(url)
    try:
        shown = wait_for(browser, "!document.getElementById('start').hidden", 300)
        check("start screen", bool(shown), "shown after the programs compiled" if shown else "never shown")
        if not shown:
            return 1
        browser.click(200, 100)
        started = wait_for(browser, "document.body.dataset.showTime", 120)
        check("click starts the show", started is not None, "show time %s" % started)
        music = wait_for(browser, "document.body.dataset.music === 'playing' && 'playing'", 300)
        check("music", music == "playing", "intro.ogg and loop.ogg decoded" if music else "not found")

        # The page answers slowly while software rendering, so the checks
        # compare the page's own figures: the show's time against the music
        # position heard (data-heard), and exact seeks while paused.
        samples = []
        for _ in range(3):
            data = browser.evaluate("JSON.stringify(document.body.dataset)")
            samples.append(json.loads(data))
            time.sleep(1.0)
        shows = [float(d["showTime"]) for d in samples]
        gaps = [abs(float(d["showTime"]) - float(d["heard"])) for d in samples]
        moving = all(b > a for a, b in zip(shows, shows[1:]))
        check("clock follows the music", moving and max(gaps) < 0.5,
              "show times %s s, at most %.3f s from the music heard" % (shows, max(gaps)))

        def show_time():
            return float(browser.evaluate("document.body.dataset.showTime"))

        browser.key(" ", "Space")
        wait_for(browser, "document.body.dataset.paused === 'yes'", 120)
        held = show_time()
        time.sleep(2.0)
        still = show_time()
        check("Space pauses", held == still, "%.3f then %.3f s" % (held, still))

        browser.key("ArrowRight", "ArrowRight")
        wait_for(browser, "document.body.dataset.showTime !== '%.3f'" % held, 120)
        right = show_time()
        check("Right moves 5 s on", abs(right - held - 5.0) < 0.002, "%.3f -> %.3f s" % (held, right))

        browser.key("ArrowUp", "ArrowUp")
        wait_for(browser, "document.body.dataset.showTime !== '%.3f'" % right, 120)
        up = show_time()
        check("Up moves 30 s on", abs(up - right - 30.0) < 0.002, "%.3f -> %.3f s" % (right, up))

        presses = int(up // 30) + 1  # one more than it takes to reach 0
        for _ in range(presses):
            browser.key("ArrowDown", "ArrowDown")
        wait_for(browser, "document.body.dataset.showTime === '0.000'", 120)
        down = show_time()
        check("Down moves 30 s back, not below 0", down == 0.0, "%.3f -> %.3f s after %d presses" % (up, down, presses))

        browser.key(" ", "Space")
        resumed = wait_for(browser, "parseFloat(document.body.dataset.showTime) > 0.5 && document.body.dataset.showTime", 120)
        check("Space resumes", resumed is not None, "%s s" % resumed)
    finally:
        browser.close()
    passed = sum(results)
    print("live: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
