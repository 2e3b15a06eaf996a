# render-parallel: the run cut into segments, and one job for each.
#
# Reads the options (options.sh) and work, the run's own folder. Writes
# $work/segments ("I FIRST COUNT START" a line) and $work/jobs.tsv (a job's
# output, a tab, its command); copies a --project file to $work/project and
# names it there in pass.

# Segment i: its first frame, its count and its start. Each start is the
# last one plus its frames / fps, as the player adds them, so one segment's
# sound ends on the very sample the next one's begins with.
plan_segments() {
  awk -v n="$frames" -v j="$jobs" -v s="$start" -v f="$fps" 'BEGIN {
    first = 0; t = s + 0
    for (i = 0; i < j; ++i) {
      count = int(n / j) + (i < n % j ? 1 : 0)
      printf "%d %d %d %.17g\n", i, first, count, t
      first += count; t += count / f
    }
  }' >"$work/segments"
}

# One job per segment: its output and the command that writes it, its
# messages beside it, all named relative to the job's folder. A job on this
# machine (':', or no --sshlogin) runs in the work folder, so the player
# finds the music as the one command would; a job on another host runs in
# a folder of parallel's there, which sends the output back to the work
# folder (run_jobs). A retried job finds its first try's output:
# --overwrite. The project goes with every job, under a name relative to
# where it runs. A video's sound is one job more (sound_job).
write_jobs() {
  if [ -n "$project" ]; then
    mkdir "$work/project"
    cp "$project" "$work/project/"
    pass+=(--project "project/$(basename "$project")")
  fi
  local i first count t out command
  while read -r i first count t; do
    if [ "$kind" = --capture ]; then out="seg-$i"; else out="seg-$i.$extension"; fi
    command="$(printf '%q %q %q --overwrite --fps %q --start %q --frames %q' "$player" "$kind" "$out" "$fps" "$t" "$count")"
    [ ${#pass[@]} -eq 0 ] || command+="$(printf ' %q' "${pass[@]}")"
    printf '%s\t%s%s 2>%q\n' "$out" "$(here_only)" "$command" "$out.log"
  done <"$work/segments" >"$work/jobs.tsv"
  [ "$kind" != --record ] || sound_job >>"$work/jobs.tsv"
}

# The sound of the whole range, which a video's join encodes once: one
# frame at a rate of one frame per run.
sound_job() {
  local rate command
  read -r rate < <(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.17g\n", f / n }')
  command="$(printf '%q --capture sound --overwrite --mode 2x2 --scale 0.25 --fps %q --start %q --frames 1' \
    "$player" "$rate" "$start")"
  [ -z "$project" ] || command+="$(printf ' --project %q' "project/$(basename "$project")")"
  printf 'sound\t%s%s 2>sound.log\n' "$(here_only)" "$command"
}

# The start of a job's command: on this machine, into the work folder.
# (parallel would run a local job in a folder of its own too, and neither
# bring its output back nor keep it.)
here_only() {
  printf '[ "${PARALLEL_SSHLOGIN:-:}" != : ] || cd %q || exit 1; ' "$work"
}
