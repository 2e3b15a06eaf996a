#!/usr/bin/python3
"""The live show driven by the project's own sync editor (tools/sync_editor/editor_server.py),
under an X server (run it under xvfb-run). The show is tests/sync/
clear_show.vxshow: the screen cleared to three sync tracks, so each frame's
colour tells the tracks' values. Checks, in one run of the player:

  1. it greets, asks for every track in order, and the editor's keys replace
     the .rocket file's (the picture shows the editor's colour);
  2. SET_KEY and DELETE_KEY in the middle of the run show in the picture;
  3. paused (the editor's PAUSE), it sends no rows; SET_ROW 63 and 64 land on
     either side of a key at row 64 exactly; playing, it sends its row as it
     changes; the player's own seek key is told to the editor;
  4. SAVE_TRACKS writes the editor's keys into the show's .rocket file;
  5. the editor goes away and comes back: the player connects again by
     itself, asks for every track again, and the new keys replace the old;
  6. hostile editors (an unknown command, a row or track out of range, NaN
     and infinite values, a bad interpolation, a half command and a close, a
     wrong greeting): one SYNC line each, the connection dropped, and the
     show goes on drawing and connects again; a flood of rows, and one of
     keys while it plays, through which frames keep coming;
  7. no editor listening: one line, quiet retries, and (with --watch) a
     .rocket file saved meanwhile shows; once an editor listens again the
     player connects; Escape ends the show with status 0.

Usage: live_sync_check.py [--no-watch] PLAYER [ARGS...]   (e.g.
build/vantorix, or --no-watch scripts/windows/wine-run.sh
build-windows/vantorix.exe for the Windows build, which has no --watch).
Prints one line per check and "N passed, N failed"; exits 1 on a failure.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "sync_editor"))
import editor_server as te  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 320, 240
# Seconds to wait for what should happen: a bound for a failure, never a
# pace (each wait ends when its condition holds). Under Wine on a loaded
# machine a frame, a connection or a line can take long.
SOON = 60
# Seconds a negative check watches for what must not happen.
QUIET = 1.5
# Keys a track in the flood (below the player's limit of 65536 a track), and
# the most rows of music (8 a second) that may pass between two frames while
# it is taken: a frame's work is bounded, so the show never stands for long.
FLOOD_KEYS = 65000
LEAP = 6
TRACKS = ["clear:red", "clear:green", "clear:blue"]
RED, GREEN, BLUE = 0, 1, 2

passed = 0
failed = 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok   " + what)
    else:
        failed += 1
        print("FAIL " + what + (": " + detail if detail else ""))
    sys.stdout.flush()
    return ok


def until(predicate, timeout=SOON, every=0.05):
    """predicate() polled until it holds or the time is up; its last value."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value or time.monotonic() > end:
            return value
        time.sleep(every)


def window_id(timeout):
    """Searched again and again: one search ends at an X error when a window
    it walks goes away meanwhile (Wine makes and drops windows while a
    program starts), and then finds nothing."""
    def search():
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vantorix$"],
                           capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None
    return until(search, timeout, 0.2)


def pixel(window, x, y):
    """(r, g, b) of a pixel of the window, from xwd's dump (ZPixmap)."""
    try:
        data = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True, timeout=SOON).stdout
    except subprocess.TimeoutExpired:
        return None
    if len(data) < 100:
        return None
    card = lambda at: struct.unpack(">I", data[at:at + 4])[0]  # noqa: E731
    header, width, height = card(0), card(16), card(20)
    byte_order, bits, line = card(28), card(44), card(48)
    masks = [card(56), card(60), card(64)]
    colours = card(76)
    if bits not in (24, 32) or x >= width or y >= height:
        return None
    size = bits // 8
    at = header + colours * 12 + y * line + x * size
    raw = data[at:at + size]
    value = int.from_bytes(raw, "little" if byte_order == 0 else "big")
    out = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        out.append(((value & mask) >> shift) * 255 // (mask >> shift))
    return tuple(out)


def near(colour, expected):
    return colour is not None and all(abs(a - b) < 10 for a, b in zip(colour, expected))


def wait_for_colour(window, expected, timeout=SOON):
    seen = [None]

    def shows():
        seen[0] = pixel(window, WIDTH // 2, HEIGHT // 2)
        return near(seen[0], expected)
    return bool(until(shows, timeout, 0.1)), seen[0]


class Player:
    def __init__(self, command, folder, port, watch):
        self.err_path = os.path.join(folder, "player.err")
        self.err = open(self.err_path, "w")
        self.watch = watch
        self.process = subprocess.Popen(
            command + ["--project", "clear_show.vxshow", "--sync", "127.0.0.1:%d" % port,
                       "--mode", "%dx%d" % (WIDTH, HEIGHT), "--windowed", "--silent", "--verbose"] +
            (["--watch"] if watch else []),
            cwd=folder, stdout=subprocess.DEVNULL, stderr=self.err)

    def log(self):
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def sync_lines(self):
        return [line for line in self.log().splitlines() if line.startswith("SYNC: ")]

    def wait_for_line(self, text, after=0, timeout=SOON):
        found = [None]

        def said():
            found[0] = next((line for line in self.sync_lines()[after:] if text in line), None)
            return found[0] is not None or self.process.poll() is not None
        until(said, timeout)
        return found[0]


def press(window, key):
    """Gives the window the focus (there is no window manager) and types the key."""
    try:
        subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True, timeout=SOON)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", key], capture_output=True, timeout=SOON)
    except subprocess.TimeoutExpired:
        pass  # the check that follows finds the key missing


def quiet_rows(connection):
    """How many rows the connection holds once QUIET seconds pass without a
    new one; None when they keep coming."""
    count = [len(connection.rows())]

    def quiet():
        time.sleep(QUIET)
        now = len(connection.rows())
        if now == count[0]:
            return True
        count[0] = now
        return False
    return count[0] if until(quiet, SOON, 0) else None


def greeted(editor, table, timeout=SOON):
    """The player's next connection, its tracks asked and answered."""
    connection = editor.accept(timeout)
    if connection is None:
        return None, []
    tracks = connection.wait_for_tracks(len(TRACKS), SOON)
    connection.answer_tracks(table)
    return connection, tracks


def main():
    # Paths to programs work from the show's own folder too.
    args = sys.argv[1:]
    watch = "--no-watch" not in args
    args = [a for a in args if a != "--no-watch"]
    player_command = [os.path.abspath(a) if os.path.exists(a) else a for a in args]
    if not player_command:
        print(__doc__)
        return 2
    folder = tempfile.mkdtemp(prefix="vantorix-sync-")
    shutil.copy(os.path.join(HERE, "clear_show.vxshow"), folder)
    shutil.copy(os.path.join(HERE, "clear_keys.rocket"), folder)
    editor = te.TestEditor()
    player = Player(player_command, folder, editor.port, watch)
    try:
        run(editor, player, folder)
    finally:
        if player.process.poll() is None:
            player.process.kill()
            player.process.wait()
    print("%d passed, %d failed" % (passed, failed))
    if failed:
        print("--- the player's stderr:\n" + player.log())
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if failed else 0


def run(editor, player, folder):
    # 1. The greeting, the tracks, and the editor's keys (green) in place of
    # the file's (red), as a real editor starts: paused at row 0.
    table = {"clear:red": [(0, 0.0, 0)], "clear:green": [(0, 1.0, 0)],
             "clear:blue": [(0, 0.0, 0), (64, 1.0, 0)]}
    connection = editor.accept(2 * SOON)
    if not check(connection is not None, "the player connects and greets like a player"):
        return
    connection.send(te.pause(True) + te.set_row(0))
    tracks = connection.wait_for_tracks(3, SOON)
    check(tracks == TRACKS, "it asks for every track of the show, in order", repr(tracks))
    connection.answer_tracks(table)
    window = window_id(2 * SOON)
    if not check(window is not None, "the show's window opens"):
        return
    ok, colour = wait_for_colour(window, (0, 255, 0))
    check(ok, "the editor's keys replace the .rocket file's (green, not red)", repr(colour))
    check(player.wait_for_line("connected to the editor at 127.0.0.1:%d; asked for 3 tracks" % editor.port)
          is not None, "one line says the editor is connected")

    # 2. Keys set and deleted mid-run.
    connection.send(te.set_key(RED, 0, 1.0))
    ok, colour = wait_for_colour(window, (255, 255, 0))
    check(ok, "SET_KEY shows in the picture (red added: yellow)", repr(colour))
    connection.send(te.delete_key(RED, 0))
    ok, colour = wait_for_colour(window, (0, 255, 0))
    check(ok, "DELETE_KEY shows in the picture (green again)", repr(colour))

    # 3. Paused: no rows. SET_ROW exactly either side of row 64.
    before = len(connection.rows())
    time.sleep(QUIET)
    check(len(connection.rows()) == before, "paused, the player sends no rows",
          repr(connection.rows()[before:]))
    # The cursor past the show's end (49999.5 s, row 399996), and then the
    # player's own seek past it: the show stays, at its last row.
    lines = len(player.sync_lines())
    connection.send(te.set_row(500000))
    line = player.wait_for_line("SYNC: row ", lines)
    check(line is not None and line.startswith("SYNC: row 399995 at 49999.") and player.process.poll() is None,
          "SET_ROW past the end: the show stays, at its last row", repr(line))
    press(window, "Up")
    time.sleep(QUIET)
    check(player.process.poll() is None, "Up past the end: the show stays")
    connection.send(te.set_row(64))
    ok, colour = wait_for_colour(window, (0, 255, 255))
    check(ok, "SET_ROW 64 shows the key at row 64 (cyan)", repr(colour))
    connection.send(te.set_row(63))
    ok, colour = wait_for_colour(window, (0, 255, 0))
    check(ok, "SET_ROW 63 shows the row before it (green)", repr(colour))
    check(player.wait_for_line("row 63 at 7.8750 s") is not None, "row 63 is 7.875 s exactly")
    before = len(connection.rows())
    connection.send(te.pause(False))
    until(lambda: len(connection.rows()) >= before + 5)
    rows = [row for _, row in connection.rows()[before:]]
    check(len(rows) >= 5 and rows == sorted(rows) and len(set(rows)) == len(rows) and rows[0] >= 63,
          "playing, it sends each new row as the music moves", repr(rows[:12]))
    lines = len(player.sync_lines())
    connection.send(te.pause(True))
    # Once it says it paused, the rows sent before stop coming; then none.
    paused = player.wait_for_line("SYNC: paused at", lines)
    settled = quiet_rows(connection)
    time.sleep(QUIET)
    check(paused is not None and settled is not None and len(connection.rows()) == settled,
          "paused again, the rows stop", "%r, %s rows, then %d" % (paused, settled, len(connection.rows())))
    settled = len(connection.rows())
    last = connection.rows()[-1][1] if connection.rows() else 0
    press(window, "Right")
    until(lambda: len(connection.rows()) > settled)
    time.sleep(QUIET)  # no second row
    moved = [row for _, row in connection.rows()[settled:]]
    check(len(moved) == 1 and 38 <= moved[0] - last <= 42,
          "the player's own seek (Right, 5 s) is told to the editor once", "%r after %d" % (moved, last))

    # 4. SAVE_TRACKS writes the editor's keys (with the one set below).
    connection.send(te.set_key(GREEN, 16, 0.5, 1))
    lines = len(player.sync_lines())
    connection.send(te.save_tracks())
    line = player.wait_for_line("saved", lines)
    check(line is not None and "clear_keys.rocket" in line, "SAVE_TRACKS is said in one line", repr(line))
    with open(os.path.join(folder, "clear_keys.rocket")) as f:
        saved = f.read()
    check('<key row="16" value="0.5" interpolation="1"' in saved and
          '<key row="64" value="1" interpolation="0"' in saved and
          '<track name="clear:red" />' in saved,
          "the .rocket file holds the editor's keys", saved)
    check(not os.path.exists(os.path.join(folder, "clear_keys.rocket.partial")), "no partial file is left")

    # 5. The editor goes away and comes back with other keys (red).
    lines = len(player.sync_lines())
    connection.close()
    check(player.wait_for_line("went away", lines) is not None, "the editor's leaving is said in one line")
    connection, tracks = greeted(editor, {"clear:red": [(0, 1.0, 0)]})
    check(connection is not None and tracks == TRACKS, "the player comes back and asks for every track again",
          repr(tracks))
    ok, colour = wait_for_colour(window, (255, 0, 0))
    check(ok, "the keys that come replace the old ones (red only)", repr(colour))

    # 6. Hostile editors: each drops the connection with one line; the player
    # then connects again.
    nan, inf = 0x7FC00000, 0x7F800000
    hostile = [
        ("an unknown command", b"\x09", "command 9"),
        ("a row past the clock", te.set_row(0xFFFFFFFF), "past the last row of the show's clock"),
        ("a track never asked for", te.set_key(99, 0, 1.0), "track 99"),
        ("a NaN value", te.set_key_bits(RED, 0, nan), "not a finite number"),
        ("an infinite value", te.set_key_bits(BLUE, 0, inf), "not a finite number"),
        ("interpolation 7", te.set_key(RED, 0, 1.0, 7), "interpolation 7"),
    ]
    for what, data, message in hostile:
        lines = len(player.sync_lines())
        connection.send(data)
        line = player.wait_for_line(message, lines)
        dropped = connection.closed.wait(SOON)
        check(line is not None and dropped, "%s: one line and the connection dropped" % what, repr(line))
        connection, tracks = greeted(editor, {"clear:red": [(0, 1.0, 0)]})
        if not check(connection is not None, "%s: the player connects again" % what):
            return
    # A half command, then the close.
    lines = len(player.sync_lines())
    connection.send(te.set_key(RED, 0, 1.0)[:6])
    time.sleep(0.3)
    connection.close()
    check(player.wait_for_line("in the middle of a command", lines) is not None,
          "a half command and a close: said so")
    # A wrong greeting.
    raw = editor.accept_raw(SOON)
    lines = len(player.sync_lines())
    if raw is not None:
        raw.sock.settimeout(SOON)
        try:
            raw.sock.recv(64)
            raw.sock.sendall(b"HTTP/1.1 400 Bad Request\r\n\r\n")
        except OSError:
            pass
    line = player.wait_for_line("not a sync editor's greeting", lines)
    check(raw is not None and line is not None, "a peer that is no editor: one line", repr(line))
    if raw is not None:
        raw.close()
    # A flood of commands: the show keeps drawing, and the key after it shows.
    connection, tracks = greeted(editor, {"clear:red": [(0, 1.0, 0)]})
    if not check(connection is not None, "after the hostile peers, the editor is taken again"):
        return
    connection.send(te.set_row(8) * 200000 + te.set_key(GREEN, 0, 1.0))
    ok, colour = wait_for_colour(window, (255, 255, 0), timeout=2 * SOON)
    check(ok, "a flood of a million bytes is taken without a frozen show", repr(colour))
    # A flood of keys while the show plays, each new key before every other
    # (the dearest to insert): frames keep coming as it is taken, so the
    # rows the player tells as its music moves come a row or so apart, not
    # in a leap over a stretch it stood still. Its keys show: white.
    connection.send(te.pause(False))
    start = len(connection.rows())
    until(lambda: len(connection.rows()) >= start + 3)
    before = len(connection.rows()) - 1
    connection.send(b"".join(te.set_key(track, row, 1.0)
                             for row in range(FLOOD_KEYS, 0, -1) for track in (RED, GREEN, BLUE)))
    ok, colour = wait_for_colour(window, (255, 255, 255), timeout=2 * SOON)
    until(lambda: len(connection.rows()) >= before + 3)  # and a row or two after it
    rows = [row for _, row in connection.rows()[before:]]
    leap = max((b - a for a, b in zip(rows, rows[1:])), default=None)
    check(ok, "a flood of %d keys is taken while the show plays (white)" % (3 * FLOOD_KEYS), repr(colour))
    check(ok and leap is not None and leap <= LEAP, "frames keep coming while it is taken",
          "%d rows told, the longest leap %s rows" % (len(rows), leap))
    lines = len(player.sync_lines())
    connection.send(te.pause(True))
    player.wait_for_line("SYNC: paused at", lines)

    # 7. No editor at all: one line, quiet retries, then back.
    lines = len(player.sync_lines())
    editor.stop_listening()
    connection.close()
    player.wait_for_line("went away", lines)
    time.sleep(4)  # retries meanwhile, quietly
    said = player.sync_lines()[lines:]
    check(len(said) == 1 and "went away" in said[0], "no editor listening: one line, then quiet retries",
          repr(said))
    if player.watch:
        # The .rocket file saved by hand meanwhile: the show takes it.
        with open(os.path.join(folder, "clear_keys.rocket.new"), "w") as f:
            f.write('<sync><tracks><track name="clear:green"><key row="0" value="1"/></track></tracks></sync>\n')
        os.replace(os.path.join(folder, "clear_keys.rocket.new"), os.path.join(folder, "clear_keys.rocket"))
        ok, colour = wait_for_colour(window, (0, 255, 0))
        check(ok, "with --watch, a save of the .rocket file shows (green)", repr(colour))
    editor.listen()
    connection, tracks = greeted(editor, {"clear:blue": [(0, 1.0, 0)]})
    check(connection is not None and tracks == TRACKS, "once an editor listens again, the player connects")
    ok, colour = wait_for_colour(window, (0, 0, 255))
    check(ok, "and shows its keys (blue)", repr(colour))

    check(player.process.poll() is None, "the player ran through it all")
    press(window, "Escape")
    try:
        status = player.process.wait(SOON)
    except subprocess.TimeoutExpired:
        status = "timeout"
    check(status == 0, "Escape ends the show with status 0", repr(status))
    if connection is not None:
        connection.close()


if __name__ == "__main__":
    sys.exit(main())
