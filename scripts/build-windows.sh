#!/usr/bin/env bash
# Builds the Windows player, build-windows/vantorix.exe, on Debian with
# MinGW-w64: one executable, linked statically with SDL2, libogg, libvorbis,
# FreeType and libpng cross-built from Debian's own source packages (by
# scripts/windows/build-deps.sh into the machine's cache, outside the clone,
# rebuilt only when something they are built from changes). The tools the
# build runs (shader assembler, project generator) come from the native
# build in build/ (or $VANTORIX_BUILD_DIR), built first. The placeholder
# music lands in build-windows/music, beside the exe, where it looks.
# Installs what it needs. Extra arguments go to the cross build's cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
host="${VANTORIX_BUILD_DIR:-build}"
out="${VANTORIX_WINDOWS_BUILD_DIR:-build-windows}"
step() { echo "build-windows: $1 ($(($(date +%s) - started)) s)" >&2; }
started=$(date +%s)

scripts/deps.sh windows
# The test run builds the native tree before it starts this beside other
# steps, and says so (VANTORIX_HOST_BUILT=1): two builds of one tree at once
# would trip over each other.
if [ -z "${VANTORIX_HOST_BUILT:-}" ]; then
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$host" -j"$(nproc)" --target shader_assembler vx_project_gen vx_glyph_metrics_gen
fi
step "host tools ready"
deps="$(scripts/windows/build-deps.sh)"
step "libraries ready in $deps"
# A compiler warning stops the build, as in scripts/build.sh.
cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DVX_WINDOWS_PREFIX="$deps" \
  -DVX_HOST_BUILD="$(realpath "$host")" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/windows/wine-run.sh" "$@" >/dev/null
cmake --build "$out" -j"$(nproc)"
step "built $out/vantorix.exe"
# The Wine prefix the scripts run it in, made once here: its first start
# takes a while, and tests started side by side must not each make it.
scripts/windows/wine-run.sh wineboot -i >/dev/null 2>&1
scripts/windows/wine-run.sh --wait
step "Wine prefix ready"
