# render-parallel: the segments joined into what the one command writes.
#
# Reads the options (options.sh), work, $work/segments (plan.sh), earlier
# and described, and for a capture sounds (checks.sh).

# --capture DIR: the segments' PNGs renamed in order, and one audio.wav
# holding every segment's samples in turn (their ranges meet
# sample-exactly).
join_capture() {
  local i first count t k note=""
  mkdir -p "$target"
  if [ ${#earlier[@]} -gt 0 ]; then
    rm -f "${earlier[@]}"
    echo "render-parallel: removed the $described of an earlier capture from $target" >&2
  fi
  while read -r i first count t; do
    for ((k = 0; k < count; ++k)); do
      mv "$(printf '%s/frame-%06d.png' "$work/seg-$i" "$k")" "$(printf '%s/frame-%06d.png' "$target" $((first + k)))"
    done
  done <"$work/segments"
  if [ ${#sounds[@]} -gt 0 ]; then
    sox "${sounds[@]}" "$work/audio.wav"
    mv "$work/audio.wav" "$target/audio.wav"
    note=" and audio.wav"
  fi
  echo "render-parallel: $frames frames$note written to $target" >&2
}

# --record FILE: the pictures joined as they are, with FFmpeg's concat
# demuxer and no new encoding, and the sound encoded once, as the player
# encodes it, from the audio.wav of the whole range, so it runs unbroken
# across the joins.
join_record() {
  if [ ! -f "$work/sound/frame-000000.png" ]; then
    die "the sound of the whole range was not made: $(tail -n 1 "$work/sound.log" 2>/dev/null)"
  fi
  # Each segment's pictures alone (copied, not encoded again): the concat
  # demuxer times a file by all its tracks, and a segment's own sound starts
  # before its pictures (Opus) or runs past them (AAC). Each lasts its frames.
  local i first count t format sound_codec with_sound=""
  while read -r i first count t; do
    ffmpeg -nostdin -v error -i "$work/seg-$i.$extension" -map 0:v -c copy "$work/pictures-$i.$extension" \
      || die "ffmpeg could not read segment $i; nothing written"
    printf "file '%s'\nduration %s\n" "$work/pictures-$i.$extension" \
      "$(awk -v c="$count" -v f="$fps" 'BEGIN { printf "%.17g", c / f }')"
  done <"$work/segments" >"$work/list.txt"
  case "$extension" in
    mp4) format=mp4 sound_codec=(-c:a aac -b:a 192k) ;;
    mkv) format=matroska sound_codec=(-c:a flac) ;;
    webm) format=webm sound_codec=(-c:a libopus -b:a 160k -ar 48000) ;;
  esac
  # The picture first and the sound second, as the player writes them.
  local inputs=(-f concat -safe 0 -i "$work/list.txt")
  local maps=(-map 0:v -c:v copy)
  if [ -f "$work/sound/audio.wav" ]; then
    inputs+=(-i "$work/sound/audio.wav")
    maps+=(-map 1:a "${sound_codec[@]}")
    with_sound=" with sound"
  fi
  # -copyts: the pictures keep the segments' own times (from 0, each after
  # the last), not shifted by the first segment's encoder delay.
  ffmpeg -nostdin -v error "${inputs[@]}" "${maps[@]}" -copyts -avoid_negative_ts disabled -f "$format" \
    "$work/joined" \
    || die "ffmpeg could not join the segments; nothing written"
  mv -f "$work/joined" "$target"
  echo "render-parallel: $frames frames$with_sound written to $target" >&2
}
