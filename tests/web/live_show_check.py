#!/usr/bin/python3
"""Drives the browser show in headless Chromium over the DevTools pipe and
listens to what it plays.

    live_show_check.py PAGE.html [PORT]

The page is served by scripts/serve-web.sh from a folder of its own (on PORT,
or without one, or with 0, on a free port of this machine's), with
music made here that never repeats itself: a rising sweep as intro.ogg and a
falling sweep as loop.ogg, both recorded at 48 kHz (the show plays their
samples at 44100 frames a second, as the native player does). Chromium plays
into a PulseAudio null sink of this check's own, whose monitor is recorded
while the keys are pressed. Windows of the recorded stream are located in the
music and compared with the show time the page reports at the same moments:
the sound must be the music at the show's time from the start, across the
intro's end and the loop's repeats, and after each seek; and the recorded
stream itself must run through the music at 44100 frames a second without a
gap. The keys: Space holds and resumes (a held Space acts once), Right +5 s,
Up +30 s, Down -30 s but not below 0, Home back to 0, Tab the time line with
the picture's time.

Prints one line per check and "N passed, N failed"; exit 1 on a failure.
Debian's python3 (for python3-numpy), chromium, pulseaudio, pulseaudio-utils
and sox: scripts/deps.sh web.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import numpy

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 44100             # the show's frames per second, and the sink's
FILE_RATE = 48000        # the rate the music files record
INTRO = "300-1500"       # Hz, rising, 3 s of the file's samples
LOOP = "3000-1600"       # Hz, falling, 4 s
WINDOW = 4096            # frames of the recording located at a time
MATCH = 0.95             # least normalised correlation of a located window
# Frames one step of the recording may slip against the music: an output
# buffer the loaded machine did not fill in time (about 10 ms) is the sound
# system's hiccup, while music at another rate slips 2000 frames a step and
# a gap at a join thousands.
SLIP = 1024
# The sound follows the show time with a steady lag, the sound system's
# latency (about 0.04 s here at rest, 0.1 s on a loaded machine), of at most
# LATENCY; at each moment it is within TOLERANCE of that lag. After a key the
# page's clock is at the new position at once, while the new source's sound
# starts later (a few hundredths of a second at rest, a quarter second and
# more on a loaded machine). The clock then closes the gap at its smoother's
# slew, 5 %, or holds while it is more than a quarter second ahead
# (web/clock_smoother.h). For those SETTLING seconds the sound need only be
# within SETTLING_TOLERANCE: a seek to the wrong place is still seconds off.
LATENCY = 0.15
TOLERANCE = 0.1
SETTLING = 2.5
SETTLING_TOLERANCE = 0.4
# Seconds to wait for a server to answer: a bound for a failure, not a pace.
SERVER_START = 60


class Browser:
    def __init__(self, url, env):
        self.profile = tempfile.mkdtemp()
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        self.proc = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--disable-gpu-compositing", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--autoplay-policy=no-user-gesture-required", "--window-size=480,270",
             "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"],
            pass_fds=(3, 4), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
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

    def key(self, key, code, repeats=0):
        """One press; `repeats` more key-downs marked as the held key's repeats."""
        self.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": key, "code": code}, self.session)
        for _ in range(repeats):
            self.call("Input.dispatchKeyEvent", {"type": "keyDown", "key": key, "code": code, "autoRepeat": True},
                      self.session)
        self.call("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code}, self.session)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class SoundSystem:
    """A PulseAudio server of our own with a null sink at the show's rate,
    and a recording of that sink's monitor: what the browser really plays."""

    def __init__(self, folder):
        self.folder = folder
        self.env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder,
                        PULSE_SERVER="unix:" + os.path.join(folder, "native"))
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-null-sink sink_name=check rate=%d format=s16le channels=2" % RATE,
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + os.path.join(folder, "native")],
            env=self.env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(folder, "pulseaudio.log"), "wb"))
        answers = until(lambda: self.server.poll() is not None or subprocess.run(
            ["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0,
            SERVER_START, 0.1)
        if not answers or self.server.poll() is not None:
            self.server.kill()
            self.server.wait()
            raise RuntimeError("pulseaudio did not start (%s)" % os.path.join(folder, "pulseaudio.log"))
        self.recorder = subprocess.Popen(
            ["parec", "-d", "check.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=2",
             "--latency-msec=10"], env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.data = bytearray()
        self.stamps = []  # (monotonic time, frames received by then)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            chunk = os.read(self.recorder.stdout.fileno(), 4096)
            if not chunk:
                return
            now = time.monotonic()
            self.data += chunk
            self.stamps.append((now, len(self.data) // 4))

    def stop(self):
        self.recorder.kill()
        self.recorder.wait()
        self.reader.join()
        self.server.kill()
        self.server.wait()

    def samples(self):
        """The left channel as floats, and the monotonic time at which frame
        0 reached the monitor: the read with the least delay tells it."""
        left = numpy.frombuffer(bytes(self.data[: len(self.data) // 4 * 4]), dtype="<i2")[0::2].astype(float)
        start = min(t - frames / RATE for t, frames in self.stamps)
        return left, start


class Music:
    """The sweeps, as files for the page and as the samples the show plays."""

    def __init__(self, folder):
        self.parts = []
        for name, sweep, seconds in (("intro", INTRO, 3), ("loop", LOOP, 4)):
            path = os.path.join(folder, name + ".ogg")
            subprocess.run(["sox", "-R", "-r", str(FILE_RATE), "-c", "2", "-n", path,
                            "synth", str(seconds), "sine", sweep, "gain", "-6"], check=True, stderr=subprocess.DEVNULL)
            raw = subprocess.run(["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-"],
                                 check=True, stdout=subprocess.PIPE).stdout
            self.parts.append(numpy.frombuffer(raw, dtype="<i2")[0::2].astype(float))
        self.intro_frames = len(self.parts[0])
        self.loop_frames = len(self.parts[1])
        # Twice the loop, so that a window across the loop's join is found.
        self.track = numpy.concatenate([self.parts[0], self.parts[1], self.parts[1]])
        self.size = 1 << int(numpy.ceil(numpy.log2(len(self.track) + WINDOW)))
        self.spectrum = numpy.fft.rfft(self.track, self.size)
        self.energy = numpy.concatenate([[0.0], numpy.cumsum(self.track * self.track)])

    def locate(self, window):
        """(music position in frames within the intro or the first pass of
        the loop, normalised correlation) of a recorded window."""
        n = len(window)
        corr = numpy.fft.irfft(self.spectrum * numpy.conj(numpy.fft.rfft(window, self.size)), self.size)
        corr = corr[: len(self.track) - n]
        norm = numpy.sqrt((self.energy[n:n + len(corr)] - self.energy[: len(corr)]) * (window * window).sum())
        score = corr / numpy.maximum(norm, 1e-9)
        best = int(numpy.argmax(score))
        found = best
        if found >= self.intro_frames:
            found = self.intro_frames + (found - self.intro_frames) % self.loop_frames
        return found, float(score[best])

    def offset(self, found, expected):
        """found - expected in frames, taking found in the loop's pass nearest
        to expected."""
        difference = found - expected
        if found >= self.intro_frames and expected >= self.intro_frames:
            difference = (difference + self.loop_frames / 2) % self.loop_frames - self.loop_frames / 2
        return difference


def clock_line(hundredths):
    """The start of the paused time line at that time: m:ss.cc, its place in
    the 128 s cycle, "paused"."""
    def clock(h):
        return "%d:%02d.%02d" % (h // 6000, h // 100 % 60, h % 100)
    return "%s  cycle %s / 2:08  paused" % (clock(hundredths), clock(hundredths % 12800))


def until(predicate, seconds, every=0.25):
    """predicate() polled until it holds or the time is up; its last value."""
    end = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(every)


def wait_for(browser, expression, seconds):
    return until(lambda: browser.evaluate(expression), seconds) or None


def free_port():
    """A TCP port of this machine's that nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def serve(site, port=0, page="vantorix.html"):
    """scripts/serve-web.sh serving `site`, once it answers: (process, port).
    Without a port (0) a free one is taken, and another should something
    take it first."""
    for _ in range(1 if port else 5):
        chosen = port or free_port()
        server = subprocess.Popen([os.path.join(HERE, "..", "..", "scripts", "serve-web.sh"), str(chosen)],
                                  env=dict(os.environ, VANTORIX_WEB_BUILD_DIR=site),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def answers():
            if server.poll() is not None:
                return "ended"
            try:
                urllib.request.urlopen("http://127.0.0.1:%d/%s" % (chosen, page), timeout=5).close()
                return "up"
            except OSError:
                return None
        if until(answers, SERVER_START) == "up":
            return server, chosen
        server.terminate()
        server.wait()
    raise RuntimeError("scripts/serve-web.sh did not serve %s" % site)


def checker(results):
    """check(name, ok, detail): one line, its outcome kept in `results`."""
    def check(name, ok, detail):
        results.append(ok)
        print("%s %s: %s" % ("ok  " if ok else "FAIL", name, detail))
    return check


def page_site(page):
    """A fresh folder holding site/vantorix.html, a copy of the page:
    (folder, site)."""
    work = tempfile.mkdtemp()
    site = os.path.join(work, "site")
    os.makedirs(site)
    shutil.copy(page, os.path.join(site, "vantorix.html"))
    return work, site


def main(page, port):
    results = []
    check = checker(results)
    work, site = page_site(page)
    music = Music(site)
    server, port = serve(site, port)
    url = "http://127.0.0.1:%d/vantorix.html?scale=0.25" % port
    sound = None
    browser = None
    # (monotonic time, show time, paused, seconds since the last key) as the
    # page reported them.
    reports = []
    last_key = [time.monotonic()]
    try:
        sound = SoundSystem(work)
        browser = Browser(url, sound.env)

        def report():
            # The page's show time is its last frame's, as old as the page's
            # clock says (a frame on a loaded machine takes a tenth of a
            # second and more): the time now is that plus its age.
            before = time.monotonic()
            data = json.loads(browser.evaluate(
                "JSON.stringify(Object.assign({now: performance.now()}, document.body.dataset))"))
            moment = (before + time.monotonic()) / 2
            paused = data["paused"] == "yes"
            age = (data["now"] - float(data.get("clockAt", data["now"]))) / 1000
            show = float(data["showTime"]) + (0.0 if paused else age)
            reports.append((moment, show, paused, moment - last_key[0]))
            return data

        def listen(seconds):
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                report()
                time.sleep(0.25)

        def show_time():
            return float(browser.evaluate("document.body.dataset.showTime"))

        shown = wait_for(browser, "!document.getElementById('start').hidden", 300)
        check("start screen", bool(shown), "shown after the programs compiled" if shown else "never shown")
        if not shown:
            return 1
        last_key[0] = time.monotonic()
        browser.click(200, 100)
        started = wait_for(browser, "document.body.dataset.showTime", 120)
        check("click starts the show", started is not None, "show time %s" % started)
        decoded = wait_for(browser, "document.body.dataset.music === 'playing' && 'playing'", 300)
        check("music found", decoded == "playing", "intro.ogg and loop.ogg decoded" if decoded else "not found")

        # Through the intro's end and the loop's first join, then seeks
        # while playing.
        listen(9.0)
        first_seek = time.monotonic()
        for key in ("ArrowRight", "Home"):
            last_key[0] = time.monotonic()
            browser.key(key, key)
            listen(2.0)

        # A held Space: the first key-down pauses, its repeats do nothing.
        last_key[0] = time.monotonic()
        browser.key(" ", "Space", repeats=3)
        wait_for(browser, "document.body.dataset.paused === 'yes'", 120)
        held = show_time()
        time.sleep(2.0)
        still = show_time()
        paused = browser.evaluate("document.body.dataset.paused")
        check("Space pauses, held or not", paused == "yes" and held == still,
              "paused %s, %.3f then %.3f s" % (paused, held, still))

        browser.key("ArrowRight", "ArrowRight")
        wait_for(browser, "document.body.dataset.showTime !== '%.3f'" % held, 120)
        right = show_time()
        check("Right moves 5 s on", abs(right - held - 5.0) < 0.002, "%.3f -> %.3f s" % (held, right))

        browser.key("ArrowUp", "ArrowUp")
        wait_for(browser, "document.body.dataset.showTime !== '%.3f'" % right, 120)
        up = show_time()
        check("Up moves 30 s on", abs(up - right - 30.0) < 0.002, "%.3f -> %.3f s" % (right, up))

        browser.key("Tab", "Tab")
        line = wait_for(browser, "!document.getElementById('overlay').hidden && "
                                 "document.getElementById('overlay').textContent", 120)
        # data-show-time is rounded to the millisecond, the line cut to the
        # hundredth: either hundredth next to it is the picture's time.
        # Counted in whole half-milliseconds: 36.980 * 100 in floating point
        # is 3697.99..., which would cut 36.98 s to 36.97 s.
        ms = round(up * 1000)
        expected = [clock_line(h) for h in ((2 * ms - 1) // 20, (2 * ms + 1) // 20)]
        check("Tab shows the picture's time", bool(line) and any(line.startswith(e) for e in expected),
              "%r at %.3f s" % (line, up))
        browser.key("Tab", "Tab")
        hidden = wait_for(browser, "document.getElementById('overlay').hidden && 'hidden'", 120)
        check("Tab hides it again", hidden == "hidden", "the time line is %s" % (hidden or "still shown"))

        presses = int(up // 30) + 1  # one more than it takes to reach 0
        for _ in range(presses):
            browser.key("ArrowDown", "ArrowDown")
        wait_for(browser, "document.body.dataset.showTime === '0.000'", 120)
        down = show_time()
        check("Down moves 30 s back, not below 0", down == 0.0, "%.3f -> %.3f s after %d presses" % (up, down, presses))

        browser.key("ArrowUp", "ArrowUp")
        wait_for(browser, "document.body.dataset.showTime === '30.000'", 120)
        browser.key("Home", "Home")
        home = wait_for(browser, "document.body.dataset.showTime === '0.000' && 'home'", 120)
        check("Home goes back to 0", home == "home", "30.000 -> %.3f s" % show_time())

        last_key[0] = time.monotonic()
        browser.key(" ", "Space")
        resumed = wait_for(browser, "parseFloat(document.body.dataset.showTime) > 0.5 && document.body.dataset.showTime", 120)
        check("Space resumes", resumed is not None, "%s s" % resumed)
        listen(2.0)
    finally:
        if browser:
            browser.close()
        if sound:
            sound.stop()
        server.terminate()
        server.wait()

    recording, start = sound.samples()
    sounding = numpy.flatnonzero(numpy.abs(recording) > 100)
    check("sound reaches the sink", len(sounding) > 0, "%.2f s recorded, %d frames of sound"
          % (len(recording) / RATE, len(sounding)))
    if len(sounding):
        check_stream(check, music, recording, sounding[0], (first_seek - start) * RATE)
        check_moments(check, music, recording, sounding[0], start, reports)
    shutil.rmtree(work, ignore_errors=True)
    passed = sum(results)
    print("live: %d passed, %d failed" % (passed, len(results) - passed))
    return 0 if all(results) else 1


def check_stream(check, music, recording, first, until):
    """From the first sound until the first seek, the recording runs through
    the music at 44100 frames a second: windows a quarter second apart are
    the music a quarter second apart, across the intro's end and the loop's
    join, each found whole."""
    step = RATE // 4
    begin = first + WINDOW
    positions = []
    worst = (1.0, None)
    for k in range(int(begin), int(min(until, len(recording))) - WINDOW, step):
        found, score = music.locate(recording[k:k + WINDOW])
        positions.append((k, found))
        worst = min(worst, (score, k))
    slips = [music.offset(b[1], a[1] + (b[0] - a[0])) for a, b in zip(positions, positions[1:])]
    across = positions and positions[-1][1] >= music.intro_frames and positions[0][1] < music.intro_frames
    if not positions:
        check("the sound is the music, without a gap", False, "no recording before the first seek")
        return
    check("the sound is the music, without a gap",
          worst[0] >= MATCH and max(abs(s) for s in slips) <= SLIP and across,
          "%d windows from %.2f to %.2f s of the music, least match %.3f (at %.2f s of the recording), "
          "largest slip %d frames%s"
          % (len(positions), positions[0][1] / RATE, positions[-1][1] / RATE, worst[0], worst[1] / RATE,
             max(abs(s) for s in slips), "" if across else ", never past the intro's end"))


def check_moments(check, music, recording, first, start, reports):
    """At each moment the page reported its show time while playing (and not
    within half a second of a key, while the sound already queued plays
    out), the sound at that moment is the music there, but for the sound
    system's steady lag. Moments before the first sound are left out:
    Chromium's output to the sink may take a moment to start (the stream
    check finds the music from there)."""
    errors = []
    weakest = 1.0
    for moment, show, paused, since_key in reports:
        if paused or since_key < 0.5:
            continue
        centre = int((moment - start) * RATE)
        if centre - WINDOW // 2 < first or centre + WINDOW // 2 > len(recording):
            continue
        found, score = music.locate(recording[centre - WINDOW // 2:centre + WINDOW // 2])
        weakest = min(weakest, score)
        errors.append((music.offset(found, show * RATE) / RATE, show, since_key >= SETTLING))
    settled = sorted(e[0] for e in errors if e[2])
    if not settled:
        check("the sound is the music at the show time", False, "no settled moment to compare")
        return
    lag = settled[len(settled) // 2]
    worst = max(errors, key=lambda e: abs(e[0] - lag) / (TOLERANCE if e[2] else SETTLING_TOLERANCE))
    check("the sound is the music at the show time, after seeks too",
          weakest >= MATCH and abs(lag) <= LATENCY
          and abs(worst[0] - lag) <= (TOLERANCE if worst[2] else SETTLING_TOLERANCE),
          "%d moments, the sound %.3f s after the show time, at most %.3f s from that (at %.3f s%s), "
          "least match %.3f"
          % (len(errors), -lag, abs(worst[0] - lag), worst[1], "" if worst[2] else ", just after a key",
             weakest))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: live_show_check.py PAGE.html [PORT]")
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 0))
