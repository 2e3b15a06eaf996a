#!/usr/bin/env bash
# Builds the browser version into build-web/: build-web/vantorix.html, one
# file holding the page, the program and its data, and beside it the music
# the page plays, intro.ogg and loop.ogg (taken from the working directory
# when there, otherwise the placeholder piece of tools/make_music.sh). Serve
# the folder with scripts/serve-web.sh; opened as a file the page plays
# silently (browsers do not fetch files next to a file:// page). The host
# tools it needs come from the native build in build/ (or
# $VANTORIX_BUILD_DIR), built first.
set -euo pipefail
cd "$(dirname "$0")/.."
host="${VANTORIX_BUILD_DIR:-build}"
out="${VANTORIX_WEB_BUILD_DIR:-build-web}"
# Debian's emscripten finds its JavaScript parser (acorn) through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcmake >/dev/null || { echo "build-web: emscripten is missing (scripts/deps.sh web)" >&2; exit 1; }
# The test run builds the native tree before it starts this beside other
# steps, and says so (VANTORIX_HOST_BUILT=1): two builds of one tree at once
# would trip over each other.
if [ -z "${VANTORIX_HOST_BUILT:-}" ]; then
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$host" -j"$(nproc)" --target shader_assembler vx_project_gen vx_glyph_mesh_gen vx_glyph_metrics_gen
fi
# The editor's Dear ImGui, built once per version outside the clone.
imgui="$(scripts/web/build-imgui.sh)"
# A compiler warning stops the build, as in scripts/build.sh.
emcmake cmake -S web -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DVX_HOST_BUILD="$(realpath "$host")" -DVX_IMGUI_PREFIX="$imgui" >/dev/null
cmake --build "$out" -j"$(nproc)"
if [ -f intro.ogg ] && [ -f loop.ogg ]; then
  cp intro.ogg loop.ogg "$out/"
elif [ ! -f "$out/intro.ogg" ] || [ ! -f "$out/loop.ogg" ]; then
  tools/make_music.sh "$(realpath "$out")" >/dev/null
fi
echo "build-web: $out/vantorix.html"
