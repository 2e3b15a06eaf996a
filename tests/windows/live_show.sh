#!/usr/bin/env bash
# The Windows player's live show under Wine on an X display (run it under
# xvfb-run with a 1920x1080 screen): the display-mode dialog, the show's
# window, the keys, the sound reaching the system, and bad input as on Linux.
#   1. Escape in the dialog, and "Argh.", end with status 0, and no show
#      window shows while the player runs.
#   2. Enter in the dialog (1920 x 1080 preselected) opens the show's window
#      "Vantorix" covering the mode; Escape ends it with status 0.
#   3. Sound: with an ALSA configuration whose default device writes to a file,
#      the stream that reaches it is the intro from its first frame, in order
#      (check_sound.py).
#   4. A truncated intro and a missing loop give the Linux player's one-line
#      message, and the show goes on silent to its end by Escape; an unknown
#      option exits 2.
#   5. Without a console (a double click), a failure shows its one line in a
#      message box (its text as Wine's own trace of message boxes logs it).
#   6. Escape and Alt-F4, in the dialog and while the show plays, end it
#      within 100 ms (the median of three tries).
# Prints one line per check and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/live_show.sh VANTORIX.EXE MUSIC_DIR NATIVE_BINARY
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(realpath "${1:?usage: live_show.sh VANTORIX.EXE MUSIC_DIR NATIVE_BINARY}")"
music="$(realpath "${2:?usage: live_show.sh VANTORIX.EXE MUSIC_DIR NATIVE_BINARY}")"
native="$(realpath "${3:?usage: live_show.sh VANTORIX.EXE MUSIC_DIR NATIVE_BINARY}")"
# shellcheck source=tests/windows/checks.sh
. "$here/checks.sh" "windows live show"

# start_with COMMAND DIR ARGS...: starts COMMAND (words split) in DIR in the
# background; start DIR ARGS... starts the Windows player.
start_with() {
  local command=$1 dir=$2
  shift 2
  : >"$work/err"
  # shellcheck disable=SC2086
  (cd "$dir" && exec $command "$@" 2>"$work/err" >"$work/out") &
  player=$!
}
start() {
  local dir=$1
  shift
  start_with "$wine $exe" "$dir" "$@"
}

# finish SECONDS: waits for the player to end and sets `status` to its exit
# status, or to "timeout" after killing it. (It runs in this shell: only the
# shell that started the player can wait for it.) SECONDS bounds a failure:
# a Wine program on a loaded machine may take a while to end.
finish() {
  local deadline=$((SECONDS + $1))
  status=timeout
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$player" 2>/dev/null; then
      wait "$player"
      status=$?
      player=""
      return
    fi
    sleep 0.1
  done
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null
  player=""
}

# window TITLE SECONDS: the id of the visible window of that title, or nothing.
# Searched again and again until then: one search ends at an X error when a
# window it walks goes away meanwhile (Wine makes and drops windows while a
# program starts), and would then find nothing at all.
window() {
  local id="" deadline=$((SECONDS + $2))
  while [ -z "$id" ] && [ $SECONDS -lt $deadline ]; do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
    [ -n "$id" ] || sleep 0.2
  done
  echo "$id"
}

# press WINDOW KEY: gives the window the focus (no window manager here) and
# types the key. (The focus waited for has an end: it never comes to a
# window that went away meanwhile.)
press() {
  timeout 30 xdotool windowfocus --sync "$1" 2>/dev/null
  sleep 0.3
  xdotool key "$2"
}

# press_until_gone WINDOW KEY SECONDS: presses KEY every second until the
# player ends (the show reads keys only once its frames run).
press_until_gone() {
  for ((i = 0; i < $3; i++)); do
    kill -0 "$player" 2>/dev/null || return 0
    press "$1" "$2" 2>/dev/null
    sleep 1
  done
}

# open_dialog DIR CHECK: starts the player in DIR and sets `dialog` to its
# display-mode dialog; without one, fails CHECK and leaves `dialog` empty.
open_dialog() {
  xdotool mousemove 0 0  # a pointer over the list would pick items
  start "$1"
  dialog="$(window 'Choose!' 60)"
  if [ -z "$dialog" ]; then
    fail "$2: no window \"Choose!\" appeared: $(tail -n 1 "$work/err")"
    finish 10
    return
  fi
  sleep 0.5
}

# watch_windows TITLE FILE: writes the ids of the visible windows of that
# title to FILE, ten times a second, until stop_watching.
watch_windows() {
  (while :; do xdotool search --onlyvisible --name "^$1\$" >>"$2" 2>/dev/null; sleep 0.1; done) &
  background=$!
}
stop_watching() {
  kill "$background" 2>/dev/null
  wait "$background" 2>/dev/null
  background=""
}

# A warm wineserver keeps each start short.
"$wine" wineboot >/dev/null 2>&1

# 1. The dialog cancelled: watched from the start to the end of the player.
for how in Escape Argh; do
  : >"$work/shown"
  watch_windows Vantorix "$work/shown"
  open_dialog "$work" "dialog ($how)"
  if [ -z "$dialog" ]; then
    stop_watching
    continue
  fi
  if [ $how = Escape ]; then
    press_until_gone "$dialog" Escape 60
  else
    # Tab from the list to "Go!", then to "Argh.", and press it.
    press "$dialog" Tab
    sleep 0.3
    xdotool key Tab
    sleep 0.3
    xdotool key space
  fi
  finish 60
  stop_watching
  shown="$(sort -u "$work/shown" | tr '\n' ' ')"
  if [ "$status" = 0 ] && [ -z "$shown" ]; then
    pass "dialog ($how): status 0, no show window while it ran"
  else
    fail "dialog ($how): status $status, show window '${shown}'"
  fi
done

# 2. Enter starts the show at the preselected 1920 x 1080; Escape ends it.
open_dialog "$music" show
if [ -n "$dialog" ]; then
  press "$dialog" Return
  show="$(window Vantorix 120)"
  if [ -z "$show" ]; then
    fail "show: no window \"Vantorix\" after Enter: $(tail -n 1 "$work/err")"
    finish 10
  else
    geometry="$(xdotool getwindowgeometry "$show" | awk '/Geometry:/ { print $2 }')"
    press_until_gone "$show" Escape 180
    finish 60
    if [ "$geometry" = 1920x1080 ] && [ "$status" = 0 ]; then
      pass "show: Enter opened a 1920x1080 window \"Vantorix\"; Escape ended it with status 0"
    else
      fail "show: window $geometry, status $status: $(tail -n 2 "$work/err" | tr '\n' ' ')"
    fi
  fi
fi

# 3. The sound that reaches the system: the default ALSA device of a home of
#    our own writes it to a file (Wine plays through ALSA). The reference is
#    the Windows player's own capture of the first seconds, so the decoding
#    is the same build's.
home="$work/home"
mkdir -p "$home"
sink="$work/sink.raw"
printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' "$sink" >"$home/.asoundrc"
(cd "$music" && "$wine" "$exe" --capture "$work/reference" --mode 64x28 --fps 1 --frames 6 --scale 0.25 \
  >/dev/null 2>&1)
(cd "$music" && HOME="$home" exec "$wine" "$exe" --mode 320x180 --windowed --verbose 2>"$work/err" >"$work/out") &
player=$!
show="$(window Vantorix 120)"
if [ -z "$show" ]; then
  fail "sound: no show window: $(tail -n 1 "$work/err")"
  finish 10
else
  # The whole reference (six seconds of music) heard before the show is
  # ended; should it never be, the verdict below says how far it came.
  deadline=$((SECONDS + 180))
  until python3 "$here/check_sound.py" "$sink" "$work/reference/audio.wav" 2>/dev/null | grep -q "the whole reference" ||
    [ $SECONDS -ge $deadline ] || ! kill -0 "$player" 2>/dev/null; do
    sleep 1
  done
  press_until_gone "$show" Escape 120
  finish 60
  if verdict="$(python3 "$here/check_sound.py" "$sink" "$work/reference/audio.wav")"; then
    pass "sound: $verdict (status $status)"
  else
    fail "sound: $verdict"
  fi
fi

# 4. Bad input behaves as on Linux: the same message (the folder's name
#    aside), and the show plays on without sound.
# silent_show BINARY DIR: runs the show in DIR and ends it by Escape; sets
# `outcome` to its status and its first AUDIO: line, separators and paths as
# Linux writes them (Wine shows the root as drive Z:).
silent_show() {
  start_with "$1" "$2" --mode 320x180 --windowed
  local shown
  shown="$(window Vantorix 120)"
  # Escape while it still starts would end it before the music is read:
  # it goes once the AUDIO: line is out.
  local deadline=$((SECONDS + 120))
  while [ -n "$shown" ] && ! grep -q '^AUDIO: [^A]' "$work/err" && [ $SECONDS -lt $deadline ] &&
    kill -0 "$player" 2>/dev/null; do
    sleep 0.2
  done
  [ -n "$shown" ] && press_until_gone "$shown" Escape 120
  finish 60
  outcome="$status ${shown:+window} $(grep '^AUDIO:' "$work/err" | tr -d '\r' | tr '\\' / | sed 's|Z:/|/|g' | head -n 1)"
  # What it said last, for a failure to show why no window came.
  said_last="$(grep -v '^AUDIO: ALSA:' "$work/err" | tail -n 3 | tr -d '\r' | tr '\n' ' ')"
}
bad="$work/bad"
mkdir -p "$bad"
for case in truncated missing; do
  rm -f "$bad"/*.ogg
  cp "$music/loop.ogg" "$bad/loop.ogg"
  if [ $case = truncated ]; then
    head -c 3000 "$music/intro.ogg" >"$bad/intro.ogg"
  else
    cp "$music/intro.ogg" "$bad/intro.ogg"
    rm "$bad/loop.ogg"
  fi
  silent_show "$wine $exe" "$bad"
  windows=$outcome
  windows_said=$said_last
  silent_show "$native" "$bad"
  linux=$outcome
  if [ "$windows" = "$linux" ] && [ "${windows%% *}" = 0 ] && [[ "$windows" == *"window AUDIO:"* ]]; then
    pass "$case music: the show ran silent, as on Linux: ${windows#* window }"
  else
    fail "$case music: Windows '$windows', Linux '$linux'; last said on Windows: $windows_said; on Linux: $said_last"
  fi
done
(cd "$bad" && "$wine" "$exe" --no-such-option >/dev/null 2>"$work/err")
status=$?
if [ $status = 2 ] && grep -q "no-such-option" "$work/err"; then
  pass "unknown option: status 2, $(tr -d '\r' <"$work/err" | head -n 1)"
else
  fail "unknown option: status $status, $(head -n 1 "$work/err")"
fi

# 6. Ending at once: Escape and Alt-F4 in the dialog and while the show
#    plays end the player within 100 ms, the median of three tries (one slow
#    try on a loaded machine does not decide it). The time runs from just
#    before the key is sent to the process's end: an upper bound.
# ms_to_end KEY: presses KEY in the window in `target` and prints the
# milliseconds until the player has ended, or "timeout". Polled with the
# shell's own clock and kill, no program started meanwhile: each would add
# its own start to the figure.
ms_to_end() {
  timeout 30 xdotool windowfocus --sync "$target" 2>/dev/null
  local sent now
  sent=${EPOCHREALTIME/./}
  xdotool key "$1"
  while kill -0 "$player" 2>/dev/null; do
    now=${EPOCHREALTIME/./}
    if [ $(((now - sent) / 1000)) -gt 60000 ]; then
      echo timeout
      finish 1
      return
    fi
  done
  now=${EPOCHREALTIME/./}
  echo $(((now - sent) / 1000))
}
for where in dialog show; do
  for key in Escape alt+F4; do
    times=()
    for try in 1 2 3; do
      if [ $where = dialog ]; then
        open_dialog "$work" "ending ($where, $key)"
        target=$dialog
      else
        start "$work" --mode 160x120 --windowed --scale screen --silent --verbose
        target="$(window Vantorix 120)"
        # Playing: its music found (or not) and half a second on.
        deadline=$((SECONDS + 120))
        until grep -q '^AUDIO: ' "$work/err" || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
        sleep 0.5
      fi
      [ -n "$target" ] || break
      times+=("$(ms_to_end "$key")")
    done
    median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)"
    if [ ${#times[@]} = 3 ] && [ "$median" != timeout ] && [ "$median" -le 100 ]; then
      pass "ending ($where, $key): median ${median} ms of ${times[*]}"
    else
      fail "ending ($where, $key): ${times[*]:-no window} ms"
    fi
  done
done

# 5. Started with no console and nowhere to print (as by a double click:
#    Wine's start gives a windowed program no standard handles), a start-up
#    failure shows its one line in a message box titled "Vantorix".
WINEDEBUG=+msgbox start_with "$wine start /wait /unix $exe" "$work" --no-such-option
box="$(window Vantorix 120)"
[ -n "$box" ] && press_until_gone "$box" Return 60
finish 60
said="$(tr -d '\r' <"$work/err" | sed -n 's/^.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"$/\1/p' | head -n 1)"
if [ -n "$box" ] && [ "$status" = 2 ] && [ "$said" = "vantorix: unknown option '--no-such-option' (see --help)" ]; then
  pass "no console: the failure showed in a message box ($said), then status 2"
else
  fail "no console: message box '${box}' saying '${said}', status $status"
fi

finish_checks
