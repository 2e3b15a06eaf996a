# render-parallel: the jobs run by GNU parallel, and a failed one named.
#
# Reads the options (options.sh), work, $work/segments, $work/jobs.tsv and
# transfers (plan.sh). The segments' outputs and logs come back into $work.

announce_jobs() {
  local where="this machine"
  if [ ${#hosts[@]} -gt 0 ]; then where="$(IFS=,; echo "${hosts[*]}")"; fi
  echo "render-parallel: $frames frames in $jobs segments on $where ($player)" >&2
}

# A job that fails is tried once more (--retries counts the tries); one
# that fails again stops the rest at once: nothing is written then, so
# their work would be lost anyway. The job log says which one failed. A job
# on another host runs in a folder of parallel's there, with the copies it
# needs (write_jobs), whose output and log parallel sends back and then
# removes.
run_jobs() {
  local remote=() status=0 file
  if [ ${#parallel_args[@]} -gt 0 ]; then
    remote=(--workdir ... --return '{1}' --return '{1}.log' --cleanup)
    for file in ${transfers[@]+"${transfers[@]}"}; do remote+=(--transferfile "$file"); done
  fi
  start_progress
  # parallel's own messages (a job's command line when it fails) are kept
  # for the one line that names what failed.
  (cd "$work"
   parallel --jobs "$jobs" --retries 2 --halt now,fail=1 --joblog "$work/joblog" --colsep '\t' \
     "${parallel_args[@]}" "${remote[@]}" bash -c '{2}' :::: "$work/jobs.tsv" 2>"$work/parallel.log") || status=$?
  stop_progress
  [ "$status" = 0 ] || report_failed_job "$status"
}

# segment_line I: "segment I (frames A to B from T s)", or the sound job.
segment_line() {
  if [ "$1" -ge "$jobs" ]; then echo "the sound of the whole range"; return; fi
  awk -v i="$1" '$1 == i { printf "segment %d (frames %d to %d from %s s)", $1, $2, $2 + $3 - 1, $4 }' "$work/segments"
}

# last_message I: the last line job I's player wrote, if any.
last_message() {
  local log
  if [ "$1" -ge "$jobs" ]; then log=sound.log
  elif [ "$kind" = --capture ]; then log="seg-$1.log"
  else log="seg-$1.$extension.log"; fi
  tail -n 1 "$work/$log" 2>/dev/null | tr -d '\r' || true
}

# What parallel itself said last (ssh's reason a host was not reached),
# without the failed jobs' command lines it repeats.
parallel_said() {
  grep -v -e '^parallel: This job failed:' -e '^bash -c ' "$work/parallel.log" 2>/dev/null | tail -n 1 || true
}

# report_failed_job STATUS: names the first job that ended badly (the ones
# stopped after it are not logged as failures of their own), and ends.
report_failed_job() {
  local seq host i last on=""
  read -r seq host < <(awk -F'\t' 'NR > 1 && ($7 != 0 || $8 != 0) { print $1 "\t" $2; exit }' "$work/joblog") || true
  if [ -n "${seq:-}" ]; then
    i=$((seq - 1))
    last="$(last_message "$i")"
    [ -n "$last" ] || last="$(parallel_said)"
    [ ${#hosts[@]} -eq 0 ] || on=" on $host"
    die "$(segment_line "$i") failed twice$on${last:+: $last}; the other jobs were stopped; nothing written"
  fi
  last="$(parallel_said)"
  die "parallel stopped with status $1${last:+: $last}; nothing written"
}
