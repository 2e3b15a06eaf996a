#!/usr/bin/env bash
# Configures and builds Vantorix in build/ (or $VANTORIX_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_BUILD_DIR:-build}"
# A compiler warning stops the build (-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
# after it lets one through while you work).
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
