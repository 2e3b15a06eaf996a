# render-parallel: the run cut into segments, and one job for each.
#
# Reads the options (options.sh) and work, the run's own folder. Writes
# $work/segments ("I FIRST COUNT START" a line) and $work/jobs.tsv (a job's
# output, a tab, its command); copies what a job on another host needs into
# $work and names it in transfers.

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
# messages beside it. A job on this machine (':', or no --sshlogin) runs
# here, in the working directory the script was started in, so the player
# finds the music, the --project file and the --shader-dir folder as the one
# command would, and writes into the work folder. A job on another host runs
# in a folder of parallel's there, with its output named relative to it and
# brought back into the work folder (run_jobs), and with copies of what it
# needs sent along (transfers): the --project file, the --shader-dir folder,
# and the music pair when it lies here. A retried job finds its first try's
# output: --overwrite. A video's sound is one job more (sound_job).
write_jobs() {
  transfers=()
  local_paths=()
  remote_paths=()
  if [ -n "$project" ]; then
    transfers+=("project/$(basename "$project")")
    local_paths+=(--project "$project")
    remote_paths+=(--project "project/$(basename "$project")")
  fi
  if [ -n "$shader_dir" ]; then
    transfers+=(shaders)
    local_paths+=(--shader-dir "$shader_dir")
    remote_paths+=(--shader-dir shaders)
  fi
  # The working directory's pair is the first place the player looks.
  if [ -e intro.ogg ] && [ -e loop.ogg ]; then
    transfers+=(intro.ogg loop.ogg)
  fi
  if [ ${#hosts[@]} -gt 0 ]; then
    if [ -n "$project" ]; then mkdir "$work/project" && cp "$project" "$work/project/"; fi
    if [ -n "$shader_dir" ]; then cp -r "$shader_dir" "$work/shaders"; fi
    if [[ " ${transfers[*]} " == *" intro.ogg "* ]]; then cp intro.ogg loop.ogg "$work/"; fi
  fi
  local i first count t out
  while read -r i first count t; do
    if [ "$kind" = --capture ]; then out="seg-$i"; else out="seg-$i.$extension"; fi
    printf '%s\t%s\n' "$out" "$(job_command "$out" "$kind" "$out" --overwrite --fps "$fps" --start "$t" \
      --frames "$count" ${pass[@]+"${pass[@]}"})"
  done <"$work/segments" >"$work/jobs.tsv"
  [ "$kind" != --record ] || sound_job >>"$work/jobs.tsv"
}

# The sound of the whole range, which a video's join encodes once: one
# frame at a rate of one frame per run.
sound_job() {
  local rate
  read -r rate < <(awk -v n="$frames" -v f="$fps" 'BEGIN { printf "%.17g\n", f / n }')
  printf 'sound\t%s\n' "$(job_command sound --capture sound --overwrite --mode 2x2 --scale 0.25 --fps "$rate" \
    --start "$start" --frames 1)"
}

# job_command LOG KIND OUTPUT ARGS...: the player writing OUTPUT (a name in
# the work folder) with ARGS and the paths, its messages in LOG: here, from
# the working directory into the work folder; elsewhere, in parallel's
# folder with the copies. (parallel would run a local job in a folder of its
# own too, and neither bring its output back nor keep it.)
job_command() {
  local log=$1 kind=$2 output=$3
  shift 3
  printf 'if [ "${PARALLEL_SSHLOGIN:-:}" = : ]; then cd %q || exit 1; %s 2>%q; else %s 2>%q; fi' \
    "$PWD" "$(printf '%q ' "$player" "$kind" "$work/$output" "$@" ${local_paths[@]+"${local_paths[@]}"})" \
    "$work/$log.log" "$(printf '%q ' "$player" "$kind" "$output" "$@" ${remote_paths[@]+"${remote_paths[@]}"})" \
    "$log.log"
}
