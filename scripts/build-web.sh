#!/usr/bin/env bash
# Builds the browser version into build-web/: build-web/vantorix.html, one
# file holding the page, the program and its data (open it as it is, or
# serve the folder with scripts/serve-web.sh). The host tools it needs come
# from the native build in build/ (or $VANTORIX_BUILD_DIR), built first.
set -euo pipefail
cd "$(dirname "$0")/.."
host="${VANTORIX_BUILD_DIR:-build}"
out="${VANTORIX_WEB_BUILD_DIR:-build-web}"
# Debian's emscripten finds its JavaScript parser (acorn) through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcmake >/dev/null || { echo "build-web: emscripten is missing (scripts/deps.sh web)" >&2; exit 1; }
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$host" -j"$(nproc)" --target shader_assembler vx_project_gen vx_glyph_mesh_gen
emcmake cmake -S web -B "$out" -DCMAKE_BUILD_TYPE=Release -DVX_HOST_BUILD="$(realpath "$host")" >/dev/null
cmake --build "$out" -j"$(nproc)"
echo "build-web: $out/vantorix.html"
