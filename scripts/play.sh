#!/usr/bin/env bash
# Installs what is missing, builds, and plays the show. Extra arguments go to
# vantorix (for example --mode 1920x1080 or --windowed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
scripts/build.sh
# The show plays the music in its working directory; the build makes an
# original placeholder pair there.
cd build/music
exec ../vantorix "$@"
