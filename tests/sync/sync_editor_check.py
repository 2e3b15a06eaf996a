#!/usr/bin/python3
"""tools/sync-editor, the command-line sync editor, driving the live show
under an X server (run it under xvfb-run), as a maker without a tracker uses
it: the editor opens the show's .rocket file (tests/sync/clear_keys.rocket,
whose three tracks are the screen's colour), the player connects to it; then
each command shows in the picture or in what the editor or the player says:
the tracks asked and answered with the file's keys, row, key, save (the
player writes its .rocket file), play (the editor prints the rows the player
sends), pause, delete, keys, write (the editor's own save), a command it does
not know, and quit (the player plays on; Escape ends it with status 0).

Usage: sync_editor_check.py PLAYER
Prints one line per check and "N passed, N failed"; exits 1 on a failure.
"""
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import live_sync_check as live  # noqa: E402

TOOL = os.path.join(HERE, "..", "..", "tools", "sync-editor")


class Tool:
    """The editor as a process: commands in, its lines out."""

    def __init__(self, folder, port):
        self.process = subprocess.Popen([TOOL, "--listen", "127.0.0.1:%d" % port, "clear_keys.rocket"], cwd=folder,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, bufsize=1)
        self.lines = []
        self.arrived = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.arrived.put(line.rstrip("\n"))

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def said(self):
        while not self.arrived.empty():
            self.lines.append(self.arrived.get())
        return self.lines

    def wait_for(self, predicate, timeout=live.SOON):
        return live.until(lambda: predicate(self.said()), timeout)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    player_command = [os.path.abspath(sys.argv[1])]
    folder = tempfile.mkdtemp(prefix="vantorix-sync-editor-")
    shutil.copy(os.path.join(HERE, "clear_show.vxshow"), folder)
    # A bookmark: what else the file holds, which both saves keep.
    with open(os.path.join(HERE, "clear_keys.rocket")) as f:
        keys = f.read().replace("<bookmarks />", '<bookmarks>\n\t\t<bookmark row="32" />\n\t</bookmarks>')
    with open(os.path.join(folder, "clear_keys.rocket"), "w") as f:
        f.write(keys)
    port = free_port()
    tool = Tool(folder, port)
    player = live.Player(player_command, folder, port, watch=False)
    try:
        run(tool, player, folder)
    finally:
        for process in (player.process, tool.process):
            if process.poll() is None:
                process.kill()
                process.wait()
    print("%d passed, %d failed" % (live.passed, live.failed))
    if live.failed:
        print("--- the editor's lines:\n" + "\n".join(tool.said()))
        print("--- the player's stderr:\n" + player.log())
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if live.failed else 0


def run(tool, player, folder):
    tool.command("wait")
    asked = ["player asked for " + name for name in live.TRACKS]
    tool.wait_for(lambda said: all(a in said for a in asked), 2 * live.SOON)
    lines = tool.said()
    live.check(any(line.startswith("player connected from 127.0.0.1:") for line in lines) and
               [line for line in lines if line.startswith("player asked")] == asked,
               "the player connects and asks for its tracks, in order", repr(lines))
    window = live.window_id(2 * live.SOON)
    if not live.check(window is not None, "the show's window opens"):
        return
    ok, colour = live.wait_for_colour(window, (255, 0, 0))
    live.check(ok, "the file's keys answer the tracks (red at row 0)", repr(colour))

    tool.command("row 64")
    ok, colour = live.wait_for_colour(window, (255, 0, 255))
    live.check(ok and player.wait_for_line("SYNC: row 64 at 8.0000 s") is not None,
               "row 64: the player shows it (blue's key: magenta)", repr(colour))
    tool.command("key clear:green 64 1")
    ok, colour = live.wait_for_colour(window, (255, 255, 255))
    live.check(ok, "key: the player shows it (green too: white)", repr(colour))
    tool.command("save")
    line = player.wait_for_line("SYNC: saved")
    with open(os.path.join(folder, "clear_keys.rocket")) as f:
        saved = f.read()
    live.check(line is not None and '<key row="64" value="1" interpolation="0" />' in saved and
               '<bookmark row="32" />' in saved,
               "save: the player writes its keys into the show's .rocket file", "%r\n%s" % (line, saved))

    start = len(tool.said())
    tool.command("play")
    sent = lambda said: [line for line in said[start:] if line.startswith("row ")]  # noqa: E731
    tool.wait_for(lambda said: len(sent(said)) >= 3)
    tool.command("pause")
    rows = sent(tool.said())
    numbers = [int(line.split()[1]) for line in rows]
    live.check(len(numbers) >= 3 and numbers == sorted(numbers) and numbers[0] >= 64,
               "play: the editor prints each row the player sends", repr(rows))
    live.check(player.wait_for_line("SYNC: paused at") is not None, "pause: the player pauses")

    tool.command("delete clear:green 64")
    ok, colour = live.wait_for_colour(window, (255, 0, 255))
    live.check(ok, "delete: the key goes from the picture (magenta again)", repr(colour))
    start = len(tool.said())
    tool.command("keys clear:green")
    tool.command("keys clear:blue")
    tool.command("bogus")
    tool.wait_for(lambda said: len(said) >= start + 3)
    lines = [line for line in tool.said()[start:] if not line.startswith("row ")]
    live.check(lines[:3] == ["clear:green: no keys", "clear:blue: 0=0 64=1",
                             "not a command: bogus (see the top of %s)" % TOOL],
               "keys prints the keys; a command it does not know is one line", repr(lines))
    # The file a link now, to a file not there yet: the write goes to the
    # link's target, the link stays.
    link = os.path.join(folder, "clear_keys.rocket")
    os.remove(link)
    os.symlink("linked.rocket", link)
    tool.command("write")
    tool.wait_for(lambda said: "wrote clear_keys.rocket" in said)
    written = ""
    if os.path.isfile(os.path.join(folder, "linked.rocket")):
        with open(os.path.join(folder, "linked.rocket")) as f:
            written = f.read()
    live.check(os.path.islink(link) and '<sync rows="4096">' in written and
               '<track name="clear:green" />' in written and
               '<key row="64" value="1.0" interpolation="0" />' in written and '<bookmark row="32" />' in written,
               "write: the editor writes its own keys (through a link, keeping the bookmark)", written)

    lines = len(player.sync_lines())
    tool.command("quit")
    try:
        status = tool.process.wait(live.SOON)
    except subprocess.TimeoutExpired:
        status = "timeout"
    live.check(status == 0 and player.wait_for_line("went away", lines) is not None,
               "quit: the editor ends, and the player says so and plays on", repr(status))
    time.sleep(live.QUIET)
    live.check(player.process.poll() is None, "the player runs on")
    live.press(window, "Escape")
    try:
        status = player.process.wait(live.SOON)
    except subprocess.TimeoutExpired:
        status = "timeout"
    live.check(status == 0, "Escape ends the show with status 0", repr(status))


if __name__ == "__main__":
    sys.exit(main())
