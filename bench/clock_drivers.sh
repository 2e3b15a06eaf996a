#!/usr/bin/env bash
# Measures the show's clock with `vantorix --measure-clock` on SDL's disk
# driver (writing to /dev/null), SDL's dummy driver and the player's silent
# device (--silent), in the folder of the placeholder music; prints the three
# tables, RUNS times over (default once). SECONDS defaults to 5.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_BUILD_DIR:-build}"
seconds="${1:-5}"
runs="${2:-1}"
cd "$dir/music"
for ((run = 1; run <= runs; run++)); do
    echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ../vantorix --measure-clock "$seconds" 2>/dev/null
    SDL_AUDIODRIVER=dummy ../vantorix --measure-clock "$seconds"
    ../vantorix --measure-clock "$seconds" --silent
done
