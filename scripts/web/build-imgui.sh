#!/usr/bin/env bash
# Builds Dear ImGui for the browser page with emscripten, from Debian's own
# source package (apt-get source imgui, as the Windows build takes it), and
# prints the prefix it is in (lib/libimgui.a, include/imgui/): the core and
# the OpenGL 3 backend on its OpenGL ES 3 path ("#version 300 es", WebGL2).
# No SDL2 backend: emscripten's SDL2 port downloads, so the page feeds ImGui
# from its own events (web/imgui_page_input.h).
#
# The prefix is a folder of the machine's cache, outside any clone
# ($VANTORIX_CACHE_DIR, by default ~/.cache/vantorix: web-imgui/KEY), so a
# fresh clone builds it only when something it is built from has changed:
# KEY hashes this script, the project's CMake file for ImGui, emscripten's
# and cmake's versions and the source package's version. An entry is used
# once its "ready" file is there; runs side by side wait on a lock.
# Usage: scripts/web/build-imgui.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${VANTORIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorix}/web-imgui"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
command -v emcmake >/dev/null || { echo "build-imgui: emscripten is missing (scripts/deps.sh web)" >&2; exit 1; }

# Debian's source lists hold deb-src entries once the Windows build has
# written its file; without them, the same file is written here.
srclist=/etc/apt/sources.list.d/vantorix-deb-src.sources
if ! apt-cache showsrc imgui 2>/dev/null | grep -q '^Version:'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ ! -f "$srclist" ]; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | $sudo tee "$srclist" >/dev/null
  fi
  $sudo apt-get update -qq
fi
version="$(apt-cache showsrc imgui | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)"
[ -n "$version" ] || { echo "build-imgui: no source package imgui" >&2; exit 1; }

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
key="$( {
  cat "$0" "$here/../imgui/CMakeLists.txt"
  dpkg-query -W -f='${Package} ${Version}\n' emscripten cmake
  echo "imgui $version"
} | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [ -f "$prefix/ready" ]; then
  touch "$prefix/ready"
  echo "$prefix"
  exit 0
fi
rm -rf "$prefix"
mkdir -p "$prefix/src"
start=$(date +%s)
tmp="$(mktemp -d "$prefix/src/fetch.XXXXXX")"
(cd "$tmp" && apt-get source -qq "imgui=$version" >/dev/null 2>&1) || {
  echo "build-imgui: cannot fetch the source of imgui $version" >&2
  exit 1
}
dir="$prefix/src/imgui-$version"
mv "$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
rm -rf "$tmp"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
log="$prefix/build.log"
emcmake cmake -S "$here/../imgui" -B "$dir/build-web" -DPACKAGE_SOURCE_DIR="$dir" -DIMGUI_SDL2_BACKEND=OFF \
  -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" >"$log" 2>&1 \
  && cmake --build "$dir/build-web" -j"$(nproc)" >>"$log" 2>&1 \
  && cmake --install "$dir/build-web" >>"$log" 2>&1 || {
    echo "build-imgui: the build failed; the log is $log" >&2
    tail -n 20 "$log" >&2
    exit 1
  }
rm -rf "$dir/build-web"
touch "$prefix/ready"
echo "build-imgui: imgui $version for the browser ($(($(date +%s) - start)) s)" >&2
# Older entries go, all but the three used last.
{ ls -1dt "$cache"/*/ready 2>/dev/null || true; } | tail -n +4 | while read -r old; do rm -rf "$(dirname "$old")"; done
echo "$prefix"
