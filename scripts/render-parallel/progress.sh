# render-parallel: on a terminal, how far the jobs have come, redrawn in
# place about once a second: segments done, frames done (a capture's
# segments here as their frames are named, the others as they come back),
# and the time left at the pace so far. Nothing into a file or a pipe.
#
# Reads the options (options.sh), work, $work/segments (plan.sh) and
# parallel's job log (jobs.sh). Sets progress_pid.

progress_pid=""

start_progress() {
  [ -t 2 ] || return 0
  progress_started=$SECONDS
  (while :; do draw_progress; sleep 1; done) &
  progress_pid=$!
}

# The last state, and the line ended.
stop_progress() {
  [ -n "$progress_pid" ] || return 0
  kill "$progress_pid" 2>/dev/null || true
  wait "$progress_pid" 2>/dev/null || true
  progress_pid=""
  draw_progress
  echo >&2
}

draw_progress() {
  local i first count t segments=0 done_frames=0 pictures finished=" "
  # Segment i is job i + 1; a job done is one that ended well.
  [ -f "$work/joblog" ] && finished+="$(awk -F'\t' 'NR > 1 && $7 == 0 && $8 == 0 { printf "%d ", $1 - 1 }' \
    "$work/joblog")"
  while read -r i first count t; do
    if [[ "$finished" == *" $i "* ]]; then
      segments=$((segments + 1))
      done_frames=$((done_frames + count))
    elif [ "$kind" = --capture ] && [ -d "$work/seg-$i" ]; then
      pictures=$(find "$work/seg-$i" -maxdepth 1 -name 'frame-*.png' | wc -l)
      done_frames=$((done_frames + (pictures < count ? pictures : count)))
    fi
  done <"$work/segments"
  printf '\rrender-parallel: %d of %d segments, %d of %d frames, %s left\033[K' "$segments" "$jobs" \
    "$done_frames" "$frames" "$(time_left "$done_frames" $((SECONDS - progress_started)))" >&2
}

# time_left DONE ELAPSED: "m:ss" (or "h:mm:ss") at the pace so far, "--:--"
# before the first frame.
time_left() {
  awk -v done="$1" -v elapsed="$2" -v total="$frames" 'BEGIN {
    if (done <= 0) { print "--:--"; exit }
    s = int(elapsed * (total - done) / done + 0.999)
    if (s >= 3600) printf "%d:%02d:%02d\n", s / 3600, s / 60 % 60, s % 60
    else printf "%d:%02d\n", s / 60, s % 60
  }'
}
