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
# parallel; ':' is this machine) every other host needs the same player at
# that path and the same music where the player finds it (see README); a
# --project file is sent along with each job.
#
# Joining: --capture DIR gets the segments' PNGs renamed in order and one
# audio.wav holding every segment's samples in turn (the segments' ranges
# meet sample-exactly). --record FILE has each segment recorded in FILE's
# container, the pictures joined with FFmpeg's concat demuxer without
# re-encoding, and the sound encoded once, as the player encodes it, from
# the audio.wav of the whole range (one more job: a capture of a single
# frame whose one frame interval is the whole run), so it runs unbroken
# across the joins. A job that fails is tried once more; a segment that
# still fails is named, the others are stopped, and nothing is written to
# DIR or FILE. An earlier capture in DIR, or an earlier FILE, is refused
# unless --overwrite, as the player refuses it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  echo "usage: scripts/render-parallel.sh [-j N] [--sshlogin HOSTS] -- --capture DIR|--record FILE OPTIONS" >&2
  exit 2
}
# die MESSAGE [STATUS]
die() {
  echo "render-parallel: $1" >&2
  exit "${2:-1}"
}

jobs=""
parallel_args=()
hosts=()
while [ $# -gt 0 ]; do
  case "$1" in
    -j) [ $# -ge 2 ] || usage; jobs="$2"; shift 2 ;;
    -j*) jobs="${1#-j}"; shift ;;
    --sshlogin|-S) [ $# -ge 2 ] || usage; parallel_args+=(--sshlogin "$2"); hosts+=("$2"); shift 2 ;;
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

# The options that say which frames and where; the rest go to every segment
# as given.
kind="" target="" fps=60 start=0 frames="" duration="" overwrite=0 project=""
pass=()
while [ $# -gt 0 ]; do
  option="$1" value=""
  case "$option" in
    --*=*) value="${option#*=}"; option="${option%%=*}"; shift ;;
    --capture|--record|--fps|--start|--frames|--duration|--project)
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
    --project) project="$value" ;;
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
[ -z "$project" ] || [ -f "$project" ] || die "--project $project: no such file" 2
# The count the player would draw: --frames, or --duration x --fps rounded.
if [ -z "$frames" ]; then
  [ -n "$duration" ] || die "OPTIONS need --frames N or --duration SECONDS" 2
  frames="$(awk -v d="$duration" -v f="$fps" 'BEGIN { n = d * f; r = int(n + 0.5); if (r < 1) r = 1; print r }')"
fi
[[ "$frames" =~ ^[1-9][0-9]*$ ]] || die "--frames needs a whole number above 0, got '$frames'" 2

# What an earlier run left where this one writes, refused before the long
# part as the player refuses it: a capture's frames (whole or .partial) and
# its audio.wav, or the video file.
earlier=()
described=""
if [ "$kind" = --capture ] && [ -d "$target" ]; then
  pictures=0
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

# The project goes with every job, under a name relative to where it runs.
if [ -n "$project" ]; then
  mkdir "$work/project"
  cp "$project" "$work/project/"
  pass+=(--project "project/$(basename "$project")")
fi

# One job per segment: its output and the command that writes it, its
# messages beside it, all named relative to the job's folder. A job on this
# machine (':', or no --sshlogin) runs in the work folder, so the player
# finds the music as the one command would; a job on another host runs in
# a folder of parallel's there, which sends the output back to the work
# folder. (parallel would run a local job in a folder of its own too, and
# neither bring its output back nor keep it.) A retried job finds its
# first try's output: --overwrite.
here_only="$(printf '[ "${PARALLEL_SSHLOGIN:-:}" != : ] || cd %q || exit 1; ' "$work")"
remote=()
if [ ${#parallel_args[@]} -gt 0 ]; then
  remote=(--workdir ... --return '{1}' --return '{1}.log' --cleanup)
  [ -z "$project" ] || remote+=(--transferfile "project/$(basename "$project")")
fi
while read -r i first count t; do
  if [ "$kind" = --capture ]; then out="seg-$i"; else out="seg-$i.$extension"; fi
  command="$(printf '%q %q %q --overwrite --fps %q --start %q --frames %q' "$player" "$kind" "$out" "$fps" "$t" "$count")"
  [ ${#pass[@]} -eq 0 ] || command+="$(printf ' %q' "${pass[@]}")"
  printf '%s\t%s%s 2>%q\n' "$out" "$here_only" "$command" "$out.log"
done <"$work/segments" >"$work/jobs.tsv"
if [ "$kind" = --record ]; then
  # The sound of the whole range: one frame at a rate of one frame per run.
  read -r rate < <(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.17g\n", f / n }')
  command="$(printf '%q --capture sound --overwrite --mode 2x2 --scale 0.25 --fps %q --start %q --frames 1' \
    "$player" "$rate" "$start")"
  [ -z "$project" ] || command+="$(printf ' --project %q' "project/$(basename "$project")")"
  printf 'sound\t%s%s 2>sound.log\n' "$here_only" "$command" >>"$work/jobs.tsv"
fi

where="this machine"
if [ ${#hosts[@]} -gt 0 ]; then where="$(IFS=,; echo "${hosts[*]}")"; fi
echo "render-parallel: $frames frames in $jobs segments on $where ($player)" >&2
status=0
# A job that fails is tried once more (--retries counts the tries); one
# that fails again stops the rest at once: nothing is written then, so
# their work would be lost anyway. The job log says which one failed.
(cd "$work"
 parallel --jobs "$jobs" --retries 2 --halt now,fail=1 --joblog "$work/joblog" --colsep '\t' \
   "${parallel_args[@]}" "${remote[@]}" bash -c '{2}' :::: "$work/jobs.tsv") || status=$?
cd "$work"

# segment_line I: "segment I (frames A to B from T s)", or "the sound job".
segment_line() {
  if [ "$1" -ge "$jobs" ]; then echo "the sound of the whole range"; return; fi
  awk -v i="$1" '$1 == i { printf "segment %d (frames %d to %d from %s s)", $1, $2, $2 + $3 - 1, $4 }' segments
}
# last_message I: the last line its player wrote, if any.
last_message() {
  local log
  if [ "$1" -ge "$jobs" ]; then log=sound.log
  elif [ "$kind" = --capture ]; then log="seg-$1.log"
  else log="seg-$1.$extension.log"; fi
  tail -n 1 "$log" 2>/dev/null | tr -d '\r' || true
}
if [ "$status" != 0 ]; then
  # The first job that ended badly (the ones stopped after it are not logged
  # as failures of their own).
  read -r seq host < <(awk -F'\t' 'NR > 1 && ($7 != 0 || $8 != 0) { print $1 "\t" $2; exit }' joblog) || true
  if [ -n "${seq:-}" ]; then
    i=$((seq - 1))
    last="$(last_message "$i")"
    on=""
    [ ${#hosts[@]} -eq 0 ] || on=" on $host"
    die "$(segment_line "$i") failed twice$on${last:+: $last}; the other jobs were stopped; nothing written"
  fi
  die "parallel stopped with status $status; nothing written"
fi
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
    last="$(last_message "$i")"
    die "$(segment_line "$i") did not come back whole${last:+: $last}; nothing written"
  fi
done <segments
cd - >/dev/null

if [ "$kind" = --capture ]; then
  # The sound of every segment, or of none: a host that found no music
  # would leave a hole, and the joined track would be short and shifted.
  sounds=()
  silent=()
  while read -r i first count t; do
    if [ -f "$work/seg-$i/audio.wav" ]; then sounds+=("$work/seg-$i/audio.wav"); else silent+=("$i"); fi
  done <"$work/segments"
  if [ ${#sounds[@]} -gt 0 ] && [ ${#silent[@]} -gt 0 ]; then
    die "segment ${silent[*]} came back without audio.wav (no music where it ran) and the others with it; nothing written"
  fi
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
# The picture first and the sound second, as the player writes them.
inputs=(-f concat -safe 0 -i "$work/list.txt")
maps=(-map 0:v -c:v copy)
with_sound=""
if [ -f "$work/sound/audio.wav" ]; then
  inputs+=(-i "$work/sound/audio.wav")
  maps+=(-map 1:a "${sound_codec[@]}")
  with_sound=" with sound"
fi
# -copyts: the pictures keep the segments' own times (from 0, each after the
# last), not shifted by the first segment's encoder delay.
ffmpeg -nostdin -v error "${inputs[@]}" "${maps[@]}" -copyts -avoid_negative_ts disabled -f "$format" \
  "$work/joined" \
  || die "ffmpeg could not join the segments; nothing written"
mv -f "$work/joined" "$target"
echo "render-parallel: $frames frames$with_sound written to $target" >&2
