# Shared by the Windows check scripts (sourced, not run): the Wine runner,
# a scratch folder removed at the end, the processes named in `player` and
# `background` ended then, and the pass/fail tally with its closing line.
# Usage: . checks.sh NAME   (NAME heads the closing line and the errors)
checks_name=$1
wine="$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../scripts/windows/wine-run.sh")"
[ -n "${DISPLAY:-}" ] || { echo "$checks_name: Wine needs an X display (run under xvfb-run)" >&2; exit 1; }
# A Wine session left from another display would keep this one's windows
# from opening.
"$wine" --restart
work="$(mktemp -d)"
player=""
background=""
checks_cleanup() {
  for p in $player $background; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap checks_cleanup EXIT
passed=0
failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1"; failed=$((failed + 1)); }
# The closing line ("windows live show: 8 passed, 0 failed") and the status.
finish_checks() {
  echo "$checks_name: $passed passed, $failed failed"
  [ $failed -eq 0 ]
}
