#!/usr/bin/env bash
# How soon the show ends when told to: from just before the key is sent (or
# the window manager's close request) to the process's end, RUNS times for
# each case, the median and the spread printed. Cases: Escape and the
# close while it plays (half a second after the start-up), and while the
# programs compile (0.4 s after the window shows, Mesa's shader cache off so
# that the start-up lasts), and for that also with the key at once (the
# start-up's first step: the project, the font and the driver's first
# compile). With EXE set to a Windows build (vantorix.exe), the same under
# Wine, and the dialog's Escape and Alt-F4 besides. The rule is at most
# 100 ms. A measurement, not a test (tests/gl/app/prompt_exit_test.cpp
# bounds the medians at the rule).
#
# Usage: xvfb-run -a -s "-screen 0 1920x1080x24" bench/exit_latency.sh [RUNS]
#   (default 7; needs scripts/build.sh, and for EXE scripts/build-windows.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-7}"
native="$(realpath "${VANTORIX_BUILD_DIR:-build}/vantorix")"
exe="${EXE:-}"
[ -n "$exe" ] && exe="$(realpath "$exe")" && scripts/windows/wine-run.sh --hold >/dev/null 2>&1

python3 - "$runs" "$native" "$exe" "$PWD/scripts/windows/wine-run.sh" <<'PY'
import ctypes, os, statistics, subprocess, sys, time
runs, native, exe, wine = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")

def find(title):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                       capture_output=True, text=True)
    return r.stdout.split("\n")[0]

def close_request(window):
    # What a window manager sends for the close box (and Alt-F4).
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    d = x.XOpenDisplay(None)
    protocols = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    delete = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    class Msg(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]
    class Event(ctypes.Union):
        _fields_ = [("msg", Msg), ("pad", ctypes.c_long * 24)]
    e = Event()
    e.msg.type, e.msg.window, e.msg.message_type, e.msg.format = 33, int(window), protocols, 32
    e.msg.data[0], e.msg.data[1] = delete, 0
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    return x, d, e

def once(command, title, end, wait, extra_env=None):
    p = subprocess.Popen(command, env=dict(env, **(extra_env or {})), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    window = ""
    while not window:
        window = find(title)
        time.sleep(0.01)
    time.sleep(wait)
    if end == "close":
        x, d, e = close_request(window)
        sent = time.monotonic()
        x.XSendEvent(d, int(window), 0, 0, ctypes.byref(e))
        x.XFlush(d)
    else:
        subprocess.run(["xdotool", "windowfocus", "--sync", window])
        sent = time.monotonic()
        subprocess.run(["xdotool", "key", end])
    p.wait()
    return time.monotonic() - sent

def report(name, command, title, end, wait, extra_env=None):
    times = [once(command, title, end, wait, extra_env) for _ in range(runs)]
    print("%-44s median %5.0f ms  (%.0f-%.0f ms, %d runs)" % (
        name, statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000, runs))

show = ["--mode", "160x120", "--windowed", "--scale", "screen", "--silent"]
cold = {"MESA_SHADER_CACHE_DISABLE": "true"}
players = [("linux", [native])]
if exe:
    players.append(("wine", [wine, exe]))
for system, player in players:
    report(system + ": Escape while it plays", player + show, "Vantorix", "Escape", 3)
    report(system + ": close while it plays", player + show, "Vantorix", "close", 3)
    report(system + ": Escape among the programs' compiles", player + show, "Vantorix", "Escape", 0.4, cold)
    report(system + ": close among the programs' compiles", player + show, "Vantorix", "close", 0.4, cold)
    report(system + ": Escape at the start-up's first step", player + show, "Vantorix", "Escape", 0, cold)
    report(system + ": Escape in the dialog", player, "Choose!", "Escape", 0.5)
    if system == "wine":
        report(system + ": Alt-F4 while it plays", player + show, "Vantorix", "alt+F4", 3)
        report(system + ": Alt-F4 in the dialog", player, "Choose!", "alt+F4", 0.5)
PY
