#!/usr/bin/env bash
# Frames per second of the offline writers at one size, as their progress
# lines report them (drawing and writing overlap, so the slower of the two
# sets the rate): --capture - (raw frames into a pipe), --capture DIR (PNGs)
# and --record FILE.mp4 / .webm. Runs the build in ./build with its
# placeholder music; each run starts at 20 s of the show.
# Usage: bench/offline_rates.sh [WxH] [FRAMES]   (default 1920x1080, 12)
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-1920x1080}"
frames="${2:-12}"
vx="$PWD/build/vantorix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd build/music

# The progress line is drawn on a terminal only: script gives the run one.
rate() {
  script -qec "$1" /dev/null | tr '\r' '\n' | grep -o '[0-9.]* frames/s' | tail -1
}
args="--mode $mode --frames $frames --start 20"
echo "$mode, $frames frames"
echo "--capture -          $(rate "$vx --capture - $args >/dev/null")"
echo "--capture DIR        $(rate "$vx --capture $work/png $args")"
echo "--record FILE.mp4    $(rate "$vx --record $work/show.mp4 $args")"
echo "--record FILE.webm   $(rate "$vx --record $work/show.webm $args")"
