#!/usr/bin/env bash
# Renders one --capture or --record run as segments on several cores or
# machines, through GNU parallel, and joins them into what the one command
# would have written.
#
#   scripts/render-parallel.sh [-j N] [--sshlogin HOSTS] -- OPTIONS
#
# OPTIONS are those of `vantorix --capture DIR ...` or `vantorix --record
# FILE ...`. The run is cut into N segments (N: -j, else the local cores) by
# --start and --frames; frames are numbered from time 0, so each segment
# draws exactly the frames the whole run would. The player is $VANTORIX,
# else build/vantorix, else vantorix on PATH; with --sshlogin (passed to
# parallel) every host needs the same player at that path and the same music
# where the player finds it (see README).
#
# Joining: --capture DIR gets the segments' PNGs renamed in order and one
# audio.wav holding every segment's samples in turn (the segments' ranges
# meet sample-exactly). --record FILE has each segment recorded in FILE's
# container, the pictures joined with FFmpeg's concat demuxer without
# re-encoding, and the sound encoded once, as the player encodes it, from
# the audio.wav of the whole range (one more job: a capture of a single
# frame whose one frame interval is the whole run), so it runs unbroken
# across the joins. A job that fails is retried once; a segment that still
# fails is named, and nothing is written to DIR or FILE.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  echo "usage: scripts/render-parallel.sh [-j N] [--sshlogin HOSTS] -- --capture DIR|--record FILE OPTIONS" >&2
  exit 2
}
die() {
  echo "render-parallel: $*" >&2
  exit "${2:-1}"
}

jobs=""
parallel_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --sshlogin|-S) [ $# -ge 2 ] || usage; parallel_args+=(--sshlogin "$2"); shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || usage
[ -z "$jobs" ] && jobs="$(nproc)"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "-j needs a whole number above 0, got '$jobs'" 2
command -v parallel >/dev/null || die "GNU parallel is missing (scripts/deps.sh render installs it)"

if [ -n "${VANTORIX:-}" ]; then
  player="$VANTORIX"
  case "$player" in */*) player="$(realpath "$player")" ;; esac
elif [ -x "$here/build/vantorix" ]; then
  player="$here/build/vantorix"
else
  player="$(command -v vantorix)" || die "no player: set VANTORIX, build build/vantorix or install vantorix"
fi

# The options that say which frames; the rest go to every segment as given.
kind="" target="" fps=60 start=0 frames="" duration="" overwrite=0
pass=()
while [ $# -gt 0 ]; do
  option="$1" value=""
  case "$option" in
    --*=*) value="${option#*=}"; option="${option%%=*}"; shift ;;
    --capture|--record|--fps|--start|--frames|--duration)
      [ $# -ge 2 ] || die "$option needs a value" 2
      value="$2"; shift 2 ;;
    *) shift ;;
  esac
  case "$option" in
    --capture|--record)
      [ -z "$kind" ] || die "give one of --capture and --record" 2
      kind="$option" target="$value" ;;
    --fps) fps="$value" ;;
    --start) start="$value" ;;
    --frames) frames="$value" ;;
    --duration) duration="$value" ;;
    --overwrite) overwrite=1 ;;
    --node) die "--node previews are not split; run them directly" 2 ;;
    *) pass+=("$option${value:+=$value}") ;;
  esac
done
[ -n "$kind" ] || die "OPTIONS need --capture DIR or --record FILE" 2
[ "$target" != "-" ] || die "--capture - streams to one reader; give a folder" 2
extension=""
case "$kind:$target" in
  --capture:*) ;;
  --record:*.mp4|--record:*.mkv|--record:*.webm) extension="${target##*.}" ;;
  *) die "--record FILE must end in .mp4, .mkv or .webm" 2 ;;
esac
# The count the player would draw: --frames, or --duration x --fps rounded.
if [ -z "$frames" ]; then
  [ -n "$duration" ] || die "OPTIONS need --frames N or --duration SECONDS" 2
  frames="$(awk -v d="$duration" -v f="$fps" 'BEGIN { n = d * f; r = int(n + 0.5); if (r < 1) r = 1; print r }')"
fi
[[ "$frames" =~ ^[1-9][0-9]*$ ]] || die "--frames needs a whole number above 0, got '$frames'" 2
if [ "$kind" = --capture ] && [ -d "$target" ] && [ "$overwrite" = 0 ] \
   && compgen -G "$target/frame-*.png" >/dev/null; then
  die "$target already holds frames of an earlier capture; add --overwrite to replace them"
fi
[ "$jobs" -le "$frames" ] || jobs="$frames"

work="$(mktemp -d "${TMPDIR:-/tmp}/render-parallel.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Segment i: its first frame, its count and its start. Each start is the
# last one plus its frames / fps, as the player adds them, so one segment's
# sound ends on the very sample the next one's begins with.
awk -v n="$frames" -v j="$jobs" -v s="$start" -v f="$fps" 'BEGIN {
  first = 0; t = s + 0
  for (i = 0; i < j; ++i) {
    count = int(n / j) + (i < n % j ? 1 : 0)
    printf "%d %d %d %.17g\n", i, first, count, t
    first += count; t += count / f
  }
}' >"$work/segments"

# One job per segment: its output and the command that writes it, its
# messages beside it. Local jobs run here, so the player finds the music as
# the one command would; with --sshlogin every job runs in a folder of
# parallel's on its host, which sends the output back to the work folder.
prefix="$work/"
remote=()
if [ ${#parallel_args[@]} -gt 0 ]; then
  prefix=""
  remote=(--workdir ... --return '{1}' --return '{1}.log' --cleanup)
fi
while read -r i first count t; do
  if [ "$kind" = --capture ]; then out="${prefix}seg-$i"; else out="${prefix}seg-$i.$extension"; fi
  command="$(printf '%q %q %q --fps %q --start %q --frames %q' "$player" "$kind" "$out" "$fps" "$t" "$count")"
  [ ${#pass[@]} -eq 0 ] || command+="$(printf ' %q' "${pass[@]}")"
  printf '%s\t%s 2>%q\n' "$out" "$command" "$out.log"
done <"$work/segments" >"$work/jobs.tsv"
if [ "$kind" = --record ]; then
  # The sound of the whole range: one frame at a rate of one frame per run.
  read -r rate < <(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.17g\n", f / n }')
  out="${prefix}sound"
  printf '%s\t%s 2>%q\n' "$out" "$(printf '%q --capture %q --mode 2x2 --scale 0.25 --fps %q --start %q --frames 1' \
    "$player" "$out" "$rate" "$start")" "$out.log" >>"$work/jobs.tsv"
fi

echo "render-parallel: $frames frames in $jobs segments on ${parallel_args[1]:-this machine} ($player)" >&2
status=0
# A job that fails is tried once more; one that fails again stops the rest.
(if [ -z "$prefix" ]; then cd "$work"; fi
 parallel --jobs "$jobs" --retries 2 --halt now,fail=1 --colsep '\t' "${parallel_args[@]}" "${remote[@]}" \
   bash -c '{2}' :::: "$work/jobs.tsv") || status=$?
cd "$work"
# The player names its output only when it is whole (a video is written
# beside and renamed; a capture's frames each so), so what is there is done.
while read -r i first count t; do
  if [ "$kind" = --capture ]; then
    done_frames=0
    [ -d "seg-$i" ] && done_frames=$(find "seg-$i" -maxdepth 1 -name 'frame-*.png' | wc -l)
    finished=0
    [ "$done_frames" = "$count" ] && finished=1
  else
    finished=0
    [ -f "seg-$i.$extension" ] && finished=1
  fi
  if [ "$finished" != 1 ]; then
    last="$(tail -n 1 "seg-$i"*.log 2>/dev/null | tr -d '\r' || true)"
    die "segment $i (frames $first to $((first + count - 1)) from $t s) did not finish${last:+: $last}; nothing written"
  fi
done <segments
[ "$status" = 0 ] || die "parallel stopped with status $status; nothing written"
cd - >/dev/null

if [ "$kind" = --capture ]; then
  mkdir -p "$target"
  if [ "$overwrite" = 1 ]; then
    rm -f "$target"/frame-*.png "$target"/frame-*.png.partial "$target/audio.wav"
  fi
  sounds=()
  while read -r i first count t; do
    for ((k = 0; k < count; ++k)); do
      mv "$(printf '%s/frame-%06d.png' "$work/seg-$i" "$k")" "$(printf '%s/frame-%06d.png' "$target" $((first + k)))"
    done
    if [ -f "$work/seg-$i/audio.wav" ]; then sounds+=("$work/seg-$i/audio.wav"); fi
  done <"$work/segments"
  note=""
  if [ ${#sounds[@]} -gt 0 ]; then
    sox "${sounds[@]}" "$work/audio.wav"
    mv "$work/audio.wav" "$target/audio.wav"
    note=" and audio.wav"
  fi
  echo "render-parallel: $frames frames$note written to $target" >&2
  exit 0
fi

# --record: the pictures joined as they are, the sound encoded once.
if [ ! -f "$work/sound/frame-000000.png" ]; then
  die "the sound of the whole range was not made: $(tail -n 1 "$work/sound.log" 2>/dev/null)"
fi
# Each segment's pictures alone (copied, not encoded again): the concat
# demuxer times a file by all its tracks, and a segment's own sound starts
# before its pictures (Opus) or runs past them (AAC). Each lasts its frames.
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
sound=()
if [ -f "$work/sound/audio.wav" ]; then
  sound=(-i "$work/sound/audio.wav" -map 1:a "${sound_codec[@]}")
fi
# -copyts: the pictures keep the segments' own times (from 0, each after the
# last), not shifted by the first segment's encoder delay.
ffmpeg -nostdin -v error -f concat -safe 0 -i "$work/list.txt" "${sound[@]}" -map 0:v -c:v copy -copyts -avoid_negative_ts disabled -f "$format" \
  "$work/joined" \
  || die "ffmpeg could not join the segments; nothing written"
mv "$work/joined" "$target"
echo "render-parallel: $frames frames${sound:+ with sound} written to $target" >&2
