# Sourced by scripts/test.sh: runs the test run's steps in lanes side by
# side. A lane is a function run in the background whose steps run one after
# the other. Each step's output goes to a log of its own in $VX_LOGS; the
# terminal gets one line when a step starts and one when it ends, with its
# time, and the end of the log of a step that failed. A lane can wait for a
# step of another (`after STEP`). `lanes_wait` waits for every lane, prints
# each step's time and processor time, and fails if any step failed.

VX_LOGS="${VX_LOGS:-$PWD/build-logs}"
rm -rf "$VX_LOGS"
mkdir -p "$VX_LOGS"
vx_run_started=$SECONDS
vx_lane_pids=()

# The run's clock, as minutes and seconds since it started.
vx_clock() {
  local s=$((SECONDS - vx_run_started))
  printf '%02d:%02d' $((s / 60)) $((s % 60))
}

# Records how a step ended: a line of the table, and the step's status file,
# which `after` waits for.
vx_record() {  # name, passed|FAILED|skipped, seconds, processor seconds
  echo "$1 $2 $3 $4" >>"$VX_LOGS/steps"
  echo "$2" >"$VX_LOGS/$1.status"
}

# step NAME COMMAND [ARGS...]: runs the command with its output in
# $VX_LOGS/NAME.log; fails as the command does.
step() {
  local name=$1
  shift
  local log="$VX_LOGS/$name.log" started=$SECONDS status=0 TIMEFORMAT='%U %S'
  echo "[$(vx_clock)] $name ..."
  # The processor time of the step's processes, beside its own time.
  { time "$@" >"$log" 2>&1 </dev/null; } 2>"$VX_LOGS/$name.cpu" || status=$?
  local took=$((SECONDS - started)) cpu
  cpu="$(awk '{ printf "%d", $1 + $2 }' "$VX_LOGS/$name.cpu")"
  if [ "$status" -eq 0 ]; then
    vx_record "$name" passed "$took" "$cpu"
    echo "[$(vx_clock)] $name: passed in $took s"
    return 0
  fi
  vx_record "$name" FAILED "$took" "$cpu"
  {
    echo "[$(vx_clock)] $name: FAILED (status $status) after $took s; the end of $log:"
    tail -n 300 "$log" | sed "s/^/  $name | /"
    echo "[$(vx_clock)] $name: FAILED (status $status)"
  } >&2
  return "$status"
}

# skip NAME WHY: a step that cannot run, in the table.
skip() {
  vx_record "$1" skipped 0 0
  echo "[$(vx_clock)] $1: skipped ($2)"
}

# after STEP: waits until STEP has ended; succeeds if it passed.
after() {
  while [ ! -f "$VX_LOGS/$1.status" ]; do sleep 1; done
  [ "$(cat "$VX_LOGS/$1.status")" = passed ]
}

# lane FUNCTION [ARGS...]: runs the function's steps in the background.
lane() {
  "$@" &
  vx_lane_pids+=($!)
}

# Waits for every lane; prints the steps' times; fails if a step failed.
lanes_wait() {
  local failed=0 pid
  for pid in "${vx_lane_pids[@]}"; do
    wait "$pid" || failed=1
  done
  vx_lane_pids=()
  grep -qv ' passed ' "$VX_LOGS/steps" && failed=1
  echo
  echo "Steps, in the order they ended (lanes ran side by side): seconds, and"
  echo "seconds of processor time"
  awk '{ printf "  %-28s %-7s %5d %6d\n", $1, $2, $3, $4 }' "$VX_LOGS/steps"
  echo "Whole run: $((SECONDS - vx_run_started)) s on $(nproc) cores;" \
    "$(awk '{ s += $4 } END { print s }' "$VX_LOGS/steps") s of processor time in the steps"
  return "$failed"
}
