#!/usr/bin/python3
"""The latency from a sync editor's command to the first frame drawn with it,
in the live show: the project's own sync editor (tools/sync_editor/editor_server.py)
sends SET_KEY and SET_ROW at uneven moments to a player showing
tests/sync/clear_show.vxshow, playing and paused; the player, with
VANTORIX_SYNC_TRACE=1, says on stderr when it took each command and when the
first frame drawn after it was presented (steady clock, the same clock as
Python's time.monotonic on Linux). Prints, per kind of command and state,
the median and the largest latency in milliseconds, and in frames: the
change shows in the next frame presented after the send, or in the one
after it when a frame was already being drawn.

Run it under an X server: xvfb-run -a bench/sync_latency.py [PLAYER] [N]
(default build/vantorix, 20 commands of each kind).
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "sync_editor"))
import editor_server as te  # noqa: E402

TRACE = re.compile(r"SYNC: trace: command taken at ([0-9.]+) s, frame presented at ([0-9.]+) s, "
                   r"the one before at ([0-9.]+) s")


def traces(path):
    with open(path) as f:
        return [tuple(map(float, m.groups())) for m in TRACE.finditer(f.read())]


def measure(connection, err_path, commands, label):
    results = []
    for k in range(commands):
        time.sleep(random.uniform(0.15, 0.35))
        before = len(traces(err_path))
        sent = time.monotonic()
        connection.send(commands_of(label, k))
        end = time.monotonic() + 5
        while time.monotonic() < end and len(traces(err_path)) == before:
            time.sleep(0.005)
        found = traces(err_path)[before:]
        if not found:
            print("%s: no frame after command %d" % (label, k))
            continue
        _, presented, previous = found[0]
        # The player reads the editor once a frame, just before drawing: a
        # frame presented after the send but before the change was the one
        # in flight when the command came.
        results.append((presented - sent, 2 if previous > sent else 1, presented - previous))
    if results:
        ms = [1000 * r[0] for r in results]
        frames = [r[1] for r in results]
        periods = [1000 * r[2] for r in results]
        print("%-18s %2d commands: %6.2f ms median, %6.2f ms at most; the change in the %s frame at most "
              "(%d of %d in the next one); frames %.1f ms apart (median)" %
              (label, len(results), statistics.median(ms), max(ms), ["first", "second"][max(frames) - 1],
               frames.count(1), len(frames), statistics.median(periods)))


def commands_of(label, k):
    if label.startswith("SET_KEY"):
        return te.set_key(1, 0, (k % 2) * 1.0)
    return te.set_row(8 * (k + 1))


def main():
    player = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "vantorix")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    folder = tempfile.mkdtemp(prefix="vantorix-latency-")
    for name in ("clear_show.vxshow", "clear_keys.rocket"):
        shutil.copy(os.path.join(ROOT, "tests", "sync", name), folder)
    editor = te.TestEditor()
    err_path = os.path.join(folder, "player.err")
    env = dict(os.environ, VANTORIX_SYNC_TRACE="1")
    with open(err_path, "w") as err:
        process = subprocess.Popen([player, "--project", "clear_show.vxshow", "--sync", "127.0.0.1:%d" % editor.port,
                                    "--mode", "640x360", "--windowed", "--silent"],
                                   cwd=folder, stdout=subprocess.DEVNULL, stderr=err, env=env)
        try:
            connection = editor.accept(60)
            if connection is None:
                print("the player did not connect")
                return 1
            connection.wait_for_tracks(3, 10)
            time.sleep(3)  # past the first frames
            connection.send(te.pause(False))
            time.sleep(1)
            measure(connection, err_path, count, "SET_KEY, playing")
            measure(connection, err_path, count, "SET_ROW, playing")
            connection.send(te.pause(True))
            time.sleep(1)
            measure(connection, err_path, count, "SET_KEY, paused")
            measure(connection, err_path, count, "SET_ROW, paused")
            connection.close()
        finally:
            process.kill()
            process.wait()
    shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
