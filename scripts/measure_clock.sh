#!/usr/bin/env bash
# Measures the show's clock with `vantorix --measure-clock` on SDL's disk
# driver (writing to /dev/null) and on the player's silent device (--silent), in the
# folder of the placeholder music; prints both tables. SECONDS defaults to 5.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_BUILD_DIR:-build}"
seconds="${1:-5}"
cd "$dir/music"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ../vantorix --measure-clock "$seconds" 2>/dev/null
../vantorix --measure-clock "$seconds" --silent
