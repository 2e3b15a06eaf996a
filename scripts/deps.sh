#!/usr/bin/env bash
# Installs the Debian packages Vantorix needs, only those that are missing.
# Usage: scripts/deps.sh build|test|package|web|windows|render (test includes the others)
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config libsdl2-dev libgtk-3-dev libfreetype-dev
  libfontconfig-dev fonts-liberation libglu1-mesa-dev libgl-dev libegl-dev
  libgl1-mesa-dri libstb-dev libvorbis-dev sox libsox-fmt-all vorbis-tools
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libpng-dev
  zlib1g-dev nlohmann-json3-dev libpugixml-dev libutfcpp-dev
  # The editor inside the player: Dear ImGui, its core and the SDL2 and
  # OpenGL 3 backends in one static library.
  libimgui-dev
  # The compiler cache every build goes through (scripts/compiler_cache.cmake).
  ccache)
test_pkgs=(xvfb xauth xdotool x11-apps glslang-tools libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev ffmpeg python3
  # The release player's checks: its libraries (binutils' objdump) and a
  # plain Debian 12 root to run it in (debootstrap); dpkg-dev unpacks SDL's
  # source package.
  binutils debootstrap dpkg-dev)
# The browser build and its tests: emscripten (with node), headless Chromium,
# and for listening to what it plays a PulseAudio null sink, its recorder and
# Debian's python3 with numpy.
# The sync check serves a test editor over a WebSocket (python3-websockets).
# The editor's Dear ImGui is built from Debian's source package (dpkg-dev
# unpacks it).
web_pkgs=(emscripten chromium pulseaudio pulseaudio-utils python3 python3-numpy python3-websockets dpkg-dev)
# The Windows build: MinGW-w64, the tools that unpack Debian's source
# packages, and Wine to run the result (scripts/build-windows.sh).
windows_pkgs=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev wine64 wine
  xvfb xauth xdotool)

# scripts/render-parallel.sh: GNU parallel runs the segments (over ssh with
# rsync bringing them back when given --sshlogin), sox and ffmpeg join them.
render_pkgs=(parallel sox ffmpeg rsync openssh-client)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  want+=("${test_pkgs[@]}")
fi
# The .deb: dpkg-shlibdeps finds its dependencies, dpkg-buildflags gives the
# hardening it is built with. The tests build one too, check it with
# lintian, the desktop entry and the man page with their checkers.
if [ "${1:-build}" = test ] || [ "${1:-build}" = package ]; then
  want+=(dpkg-dev file)
fi
if [ "${1:-build}" = test ]; then
  want+=(desktop-file-utils lintian mandoc)
fi
if [ "${1:-build}" = test ] || [ "${1:-build}" = web ]; then
  want+=("${web_pkgs[@]}")
fi
if [ "${1:-build}" = test ] || [ "${1:-build}" = render ]; then
  want+=("${render_pkgs[@]}")
fi
if [ "${1:-build}" = test ] || [ "${1:-build}" = windows ]; then
  want+=("${windows_pkgs[@]}")
fi
# The benchmarks are part of every build.
want+=(libbenchmark-dev libgtest-dev libgmock-dev)

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
