#!/usr/bin/python3
"""A packed show (vantorix --pack) driven by the project's test editor, under
an X server (run it under xvfb-run): the show of tests/sync/clear_show.vxshow
packed with music, run from an empty folder with --sync. A packed show has
no show file and so no .rocket file beside one: the editor's SAVE_TRACKS is
answered with one SYNC line, nothing is written, and the show plays on (the
editor's next key shows); Escape ends it with status 0.

Usage: packed_sync_check.py PLAYER MUSIC_DIR   (e.g. build/vantorix build/music)
Prints one line per check and "N passed, N failed"; exits 1 on a failure.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import live_sync_check as live  # noqa: E402
import editor_server as te  # noqa: E402

TABLE = {"clear:red": [(0, 0.0, 0)], "clear:green": [(0, 1.0, 0)], "clear:blue": [(0, 0.0, 0)]}


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    player, music = (os.path.abspath(a) for a in sys.argv[1:])
    folder = tempfile.mkdtemp(prefix="vantorix-packed-sync-")
    for name in ("clear_show.vxshow", "clear_keys.rocket"):
        shutil.copy(os.path.join(live.HERE, name), folder)
    packed = os.path.join(folder, "packed")
    r = subprocess.run([player, "--pack", packed, "--project", "clear_show.vxshow", "--music", music],
                       cwd=folder, capture_output=True, text=True)
    if not live.check(r.returncode == 0, "the synced show packs", r.stderr.strip()):
        return 1
    run_in = os.path.join(folder, "run")
    os.mkdir(run_in)
    editor = te.TestEditor()
    err_path = os.path.join(folder, "player.err")
    with open(err_path, "w") as err:
        process = subprocess.Popen(
            [packed, "--sync", "127.0.0.1:%d" % editor.port, "--mode", "%dx%d" % (live.WIDTH, live.HEIGHT),
             "--windowed", "--silent"], cwd=run_in, stdout=subprocess.DEVNULL, stderr=err)
    try:
        run(editor, process, err_path, run_in)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    print("%d passed, %d failed" % (live.passed, live.failed))
    if live.failed:
        with open(err_path, errors="replace") as f:
            print("--- the player's stderr:\n" + f.read())
    else:
        shutil.rmtree(folder, ignore_errors=True)
    return 1 if live.failed else 0


def run(editor, process, err_path, run_in):
    def said(text):
        def found():
            with open(err_path, errors="replace") as f:
                return any(text in line for line in f.read().splitlines()) or process.poll() is not None
        live.until(found)
        with open(err_path, errors="replace") as f:
            return next((line for line in f.read().splitlines() if text in line), None)

    connection, tracks = live.greeted(editor, TABLE, 2 * live.SOON)
    if not live.check(connection is not None and tracks == live.TRACKS, "the packed show asks for its tracks",
                      repr(tracks)):
        return
    window = live.window_id(2 * live.SOON)
    if not live.check(window is not None, "its window opens"):
        return
    ok, colour = live.wait_for_colour(window, (0, 255, 0))
    live.check(ok, "it draws the editor's keys (green)", repr(colour))
    connection.send(te.save_tracks())
    line = said("asked to save")
    live.check(line is not None and "a packed show has no .rocket file to write" in line,
               "SAVE_TRACKS: one line says a packed show has no .rocket file", repr(line))
    live.check(os.listdir(run_in) == [], "nothing is written", repr(os.listdir(run_in)))
    connection.send(te.set_key(live.RED, 0, 1.0))
    ok, colour = live.wait_for_colour(window, (255, 255, 0))
    live.check(ok and process.poll() is None, "the show plays on and takes the next key (yellow)", repr(colour))
    live.press(window, "Escape")
    try:
        status = process.wait(live.SOON)
    except subprocess.TimeoutExpired:
        status = "timeout"
    live.check(status == 0, "Escape ends it with status 0", repr(status))
    connection.close()


if __name__ == "__main__":
    sys.exit(main())
