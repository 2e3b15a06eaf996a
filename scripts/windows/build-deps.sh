#!/usr/bin/env bash
# Cross-builds the libraries the Windows player links statically, from
# Debian's own source packages, and prints the prefix they are in (lib/,
# include/; their unpacked sources, which the zip takes its notices from, in
# src/). zlib comes from libz-mingw-w64-dev.
#
# The prefix is a folder of the machine's cache, outside any clone
# ($VANTORIX_CACHE_DIR, by default ~/.cache/vantorix: windows-deps/KEY), so
# a fresh clone builds them only when something they are built from has
# changed: KEY hashes this script, the toolchain file, the cross compilers'
# and cmake's versions and each source package's version. An entry is used
# once its "ready" file is there; one left half-built is built again. Runs
# side by side wait for each other on a lock.
# Usage: scripts/windows/build-deps.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/mingw-w64.cmake"
cache="${VANTORIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorix}/windows-deps"
jobs="$(nproc)"
# Through the compiler cache where there is one: a new key rebuilds the lot.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The source packages built, in the order below.
packages=(libogg libvorbis freetype libpng1.6 libsdl2 pugixml googletest imgui)

# Debian's source lists: bookworm's main as deb-src in a file of our own, so
# the binary lists stay as they are.
srclist=/etc/apt/sources.list.d/vantorix-deb-src.sources
ensure_sources() {
  if apt-cache showsrc libogg 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ ! -f "$srclist" ]; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      | $sudo tee "$srclist" >/dev/null
  fi
  # A whole update: one restricted to the new file would drop the binary lists.
  $sudo apt-get update -qq
}

# The version apt would fetch of a source package.
source_version() {
  apt-cache showsrc "$1" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1
}

# Unpacks source package $1 (patches applied) and prints its folder.
fetch() {
  local pkg=$1 version=$2
  local dir="$prefix/src/$pkg-$version"
  if [ ! -d "$dir" ]; then
    local tmp
    tmp="$(mktemp -d "$prefix/src/fetch.XXXXXX")"
    (cd "$tmp" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1) || {
      echo "build-deps: cannot fetch the source of $pkg $version" >&2
      rm -rf "$tmp"
      exit 1
    }
    local unpacked
    unpacked="$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# cmake_lib PKG STAMP-NAME [CMAKE ARGS...]: configure, build, install. A
# package without a CMake build of its own is built by the project's file
# for it: cmake_source names that folder, which gets the unpacked source as
# PACKAGE_SOURCE_DIR.
cmake_lib() {
  local pkg=$1 name=$2
  shift 2
  local version
  version="$(source_version "$pkg")"
  if [ -z "$version" ]; then
    echo "build-deps: no source package $pkg" >&2
    exit 1
  fi
  # The stamp holds the version and the options it was built with.
  local stamp="$version $*"
  if [ "$(cat "$prefix/stamps/$name" 2>/dev/null)" = "$stamp" ]; then
    return
  fi
  local dir start
  start=$(date +%s)
  dir="$(fetch "$pkg" "$version")"
  rm -rf "$dir/build-win"
  local source=("$dir")
  if [ -n "${cmake_source:-}" ]; then source=("$cmake_source" -DPACKAGE_SOURCE_DIR="$dir"); fi
  cmake -S "${source[@]}" -B "$dir/build-win" -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$dir/build-win.log" 2>&1 \
    && cmake --build "$dir/build-win" -j"$jobs" >>"$dir/build-win.log" 2>&1 \
    && cmake --install "$dir/build-win" >>"$dir/build-win.log" 2>&1 || {
      echo "build-deps: $pkg failed; the log is $dir/build-win.log" >&2
      tail -n 20 "$dir/build-win.log" >&2
      exit 1
    }
  # The objects are not needed once installed; the sources stay for the notices.
  rm -rf "$dir/build-win"
  echo "$stamp" >"$prefix/stamps/$name"
  echo "build-deps: $name $version ($(($(date +%s) - start)) s)" >&2
}

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
ensure_sources
key="$( {
  cat "$0" "$toolchain" "$here/../imgui/CMakeLists.txt"
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
    mingw-w64-x86-64-dev libz-mingw-w64-dev cmake
  for pkg in "${packages[@]}"; do echo "$pkg $(source_version "$pkg")"; done
} | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [ -f "$prefix/ready" ]; then
  touch "$prefix/ready"
  echo "$prefix"
  exit 0
fi
mkdir -p "$prefix/stamps" "$prefix/src"
export VX_WINDOWS_PREFIX="$prefix"
echo "build-deps: building the Windows libraries into $prefix" >&2
cmake_lib libogg ogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_lib libvorbis vorbis -DBUILD_TESTING=OFF
# zlib's one static copy serves FreeType (whose own copy would clash with
# it in the link) and libpng.
zlib=(-DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include)
cmake_lib freetype freetype -DFT_REQUIRE_ZLIB=ON "${zlib[@]}" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib libpng1.6 png -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF "${zlib[@]}"
# The player draws with OpenGL and reads only the keyboard and the mouse:
# SDL's own renderers, game controllers, haptics, sensors and power are left
# out (a third less to compile, and a smaller exe).
cmake_lib libsdl2 sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF \
  -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF
# The .rocket files of the sync editors.
cmake_lib pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
# GoogleTest, for the unit tests that run under Wine.
cmake_lib googletest googletest -Dgtest_disable_pthreads=OFF -DINSTALL_GTEST=ON
# The editor inside the player: Dear ImGui with its SDL2 and OpenGL 3 backends.
cmake_source="$here/../imgui" cmake_lib imgui imgui
touch "$prefix/ready"
# Older entries go, all but the three used last (another clone may still be
# on one of them).
{ ls -1dt "$cache"/*/ready 2>/dev/null || true; } | tail -n +4 | while read -r old; do rm -rf "$(dirname "$old")"; done
echo "$prefix"
