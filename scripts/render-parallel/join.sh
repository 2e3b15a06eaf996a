# render-parallel: the segments joined into what the one command writes.
#
# Reads the options (options.sh), work, $work/segments (plan.sh), earlier
# and described, and for a capture sounds (checks.sh). Sets stage.
#
# Each is joined whole in a folder beside the target first (on its file
# system, so that what is moved from there is renamed), and only then takes
# the place of what an earlier run left: a join that fails leaves that as it
# was, and the half-joined folder is removed (the script's exit trap).

# make_stage: the folder beside the target.
make_stage() {
  local parent
  parent="$(dirname "$target")"
  mkdir -p "$parent"
  stage="$(mktemp -d "$parent/.render-parallel.XXXXXX")"
}

# --capture DIR: the segments' PNGs renamed in order, and one audio.wav
# holding every segment's samples in turn (their ranges meet
# sample-exactly).
join_capture() {
  local i first count t k note=""
  make_stage
  while read -r i first count t; do
    for ((k = 0; k < count; ++k)); do
      mv "$(printf '%s/frame-%06d.png' "$work/seg-$i" "$k")" "$(printf '%s/frame-%06d.png' "$stage" $((first + k)))" \
        || die "the frames could not be moved beside $target; nothing written"
    done
  done <"$work/segments"
  if [ ${#sounds[@]} -gt 0 ]; then
    sox "${sounds[@]}" "$stage/audio.wav" 2>"$work/sox.log" \
      || die "sox could not join the segments' sound$(sed -n '$s/^/: /p' "$work/sox.log"); nothing written"
    note=" and audio.wav"
  fi
  mkdir -p "$target"
  if [ ${#earlier[@]} -gt 0 ]; then
    rm -f "${earlier[@]}"
    echo "render-parallel: removed the $described of an earlier capture from $target" >&2
  fi
  find "$stage" -mindepth 1 -maxdepth 1 -exec mv -t "$target" {} +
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
  make_stage
  ffmpeg -nostdin -v error "${inputs[@]}" "${maps[@]}" -copyts -avoid_negative_ts disabled -f "$format" \
    "$stage/joined" \
    || die "ffmpeg could not join the segments; nothing written"
  mv -f "$stage/joined" "$target"
  echo "render-parallel: $frames frames$with_sound written to $target" >&2
}
