# render-parallel: what is refused before the long part, and what is checked
# of the segments once it is done. A run that cannot be made whole writes
# nothing.
#
# Reads the options (options.sh), the player, work and the segments file
# (plan.sh).
# Sets: earlier, described (what an earlier run left in the target); sounds
# (a capture's segment audio.wav files, in order).

# What an earlier run left where this one writes, refused as the player
# refuses it: a capture's frames (whole or .partial) and its audio.wav, or
# the video file.
refuse_earlier_output() {
  earlier=()
  described=""
  local f pictures=0
  if [ "$kind" = --capture ] && [ -d "$target" ]; then
    for f in "$target"/frame-*.png "$target"/frame-*.png.partial; do
      if [ -e "$f" ]; then earlier+=("$f"); pictures=$((pictures + 1)); fi
    done
    if [ "$pictures" = 1 ]; then described="1 frame"; elif [ "$pictures" -gt 1 ]; then described="$pictures frames"; fi
    for f in "$target/audio.wav" "$target/audio.wav.partial"; do
      if [ -e "$f" ]; then earlier+=("$f"); described="${described:+$described and }$(basename "$f")"; fi
    done
  elif [ "$kind" = --record ] && [ -d "$target" ]; then
    die "--record $target: it is a directory" 2
  elif [ "$kind" = --record ] && [ -e "$target" ]; then
    earlier=("$target")
  fi
  if [ ${#earlier[@]} -gt 0 ] && [ "$overwrite" = 0 ]; then
    if [ "$kind" = --capture ]; then
      die "$target already holds $described of an earlier capture; add --overwrite to replace them"
    fi
    die "$target already exists; add --overwrite to replace it"
  fi
}

# A --project show that does not load would fail every job: it is loaded
# once here first, and what the player says of it ends the run, in its own
# words and with its status.
check_show() {
  [ -n "$project" ] || return 0
  local said status=0 line
  said="$("$player" --project "$project" --inspect 0 2>&1 >/dev/null)" || status=$?
  [ "$status" != 0 ] || return 0
  line="$(printf '%s\n' "$said" | grep -v '^FONT:' | tail -n 1 | tr -d '\r')"
  die "${line:-$player --project $project --inspect 0 ended with status $status}; nothing drawn" "$status"
}

# The player names its output only when it is whole (a video is written
# beside and renamed; a capture's frames each so), so what is there is done.
check_segments_whole() {
  local i first count t done_frames finished last
  while read -r i first count t; do
    finished=0
    if [ "$kind" = --capture ]; then
      done_frames=0
      [ -d "$work/seg-$i" ] && done_frames=$(find "$work/seg-$i" -maxdepth 1 -name 'frame-*.png' | wc -l)
      [ "$done_frames" = "$count" ] && finished=1
    else
      [ -f "$work/seg-$i.$extension" ] && finished=1
    fi
    if [ "$finished" != 1 ]; then
      last="$(last_message "$i")"
      die "$(segment_line "$i") did not come back whole${last:+: $last}; nothing written"
    fi
  done <"$work/segments"
}

# A capture's sound from every segment, or from none: a host that found no
# music would leave a hole, and the joined track would be short and shifted.
check_capture_sound() {
  sounds=()
  local i first count t silent=()
  while read -r i first count t; do
    if [ -f "$work/seg-$i/audio.wav" ]; then sounds+=("$work/seg-$i/audio.wav"); else silent+=("$i"); fi
  done <"$work/segments"
  if [ ${#sounds[@]} -gt 0 ] && [ ${#silent[@]} -gt 0 ]; then
    die "segment ${silent[*]} came back without audio.wav (no music where it ran) and the others with it; nothing written"
  fi
}
