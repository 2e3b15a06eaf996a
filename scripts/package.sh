#!/usr/bin/env bash
# Installs what is missing, builds, and packs the installed tree (see
# dist/CMakeLists.txt) into a Debian package with CPack; its dependencies come
# from the shared libraries the player links (dpkg-shlibdeps). Prints the
# package's path, e.g. build/package/vantorix_0.1.0_amd64.deb.
# Install it with: sudo apt install ./build/package/vantorix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_BUILD_DIR:-build}"
scripts/deps.sh package >&2
scripts/build.sh >&2
out="$PWD/$dir/package"
rm -f "$out"/vantorix_*.deb
(cd "$dir" && cpack -G DEB --config CPackConfig.cmake -B "$out" >&2)
ls "$out"/vantorix_*.deb
