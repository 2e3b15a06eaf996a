#!/usr/bin/env bash
# The Windows player's frames against the Linux player's: for each moment,
# `vantorix.exe --capture` under Wine and `vantorix --capture` natively at
# 480x202, then compare_frames.py (the same Mesa draws both, so the bytes are
# expected to match; at least 45 dB is asked, and what differs is said).
# Prints one line per moment and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/frames.sh VANTORIX.EXE NATIVE_BINARY [SECONDS...]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(realpath "${1:?usage: frames.sh VANTORIX.EXE NATIVE_BINARY [SECONDS...]}")"
native="$(realpath "${2:?usage: frames.sh VANTORIX.EXE NATIVE_BINARY [SECONDS...]}")"
shift 2
moments=("$@")
[ ${#moments[@]} -gt 0 ] || moments=(4.5 44 72)
wine="$here/../../scripts/windows/wine-run.sh"
# A Wine session left from another display would keep the windows from opening.
"$wine" --restart
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for t in "${moments[@]}"; do
  win="$work/windows-$t"
  lin="$work/linux-$t"
  # Both run in an empty folder and take the music beside their program
  # (build-windows/music, build/music); the frames do not depend on it.
  if ! (cd "$work" && "$wine" "$exe" --capture "$win" --mode 480x202 --start "$t" --frames 1 \
        >"$work/windows-$t.log" 2>&1); then
    echo "FAIL t=$t: the Windows capture failed: $(tail -n 1 "$work/windows-$t.log")"
    failed=$((failed + 1))
    continue
  fi
  if ! (cd "$work" && "$native" --capture "$lin" --mode 480x202 --start "$t" --frames 1 >/dev/null 2>&1); then
    echo "FAIL t=$t: the Linux capture failed"
    failed=$((failed + 1))
    continue
  fi
  if verdict="$(python3 "$here/compare_frames.py" "$win/frame-000000.png" "$lin/frame-000000.png" 45)"; then
    echo "ok   t=$t s: $verdict"
    passed=$((passed + 1))
  else
    echo "FAIL t=$t s: $verdict"
    failed=$((failed + 1))
  fi
done
echo "windows frames: $passed passed, $failed failed"
[ $failed -eq 0 ]
