#!/usr/bin/env bash
# Builds the release player, the program a show is released with, in
# build-release/ (or $VANTORIX_RELEASE_DIR): build-release/vantorix, stripped,
# which needs from the system only the C library (no symbol newer than
# GLIBC_2.35) and OpenGL (libOpenGL and libGLX, or libEGL). Everything else
# is linked in: SDL2 built here from Debian's source package, which loads
# X11, Wayland, ALSA, PulseAudio and PipeWire itself at run time; libvorbis,
# libogg, libpng, zlib and pugixml from Debian's static archives; the C++
# runtime. The glyphs come built in (no fontconfig, no FreeType, no font).
#
# SDL2 is built once into a folder of the machine's cache, outside any clone
# ($VANTORIX_CACHE_DIR, by default ~/.cache/vantorix: release-deps/KEY), KEY
# hashing this script, the compiler's, cmake's and SDL's source versions.
# Usage: scripts/build-release.sh [CMAKE ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${VANTORIX_RELEASE_DIR:-build-release}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cache="${VANTORIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorix}/release-deps"
. scripts/release/debian_source.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
debian_sources
sdl_version="$(debian_source_version libsdl2)"
key="$( {
  cat "$0" scripts/release/debian_source.sh
  dpkg-query -W -f='${Package} ${Version}\n' gcc g++ cmake
  echo "libsdl2 $sdl_version"
} | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [ ! -f "$prefix/ready" ]; then
  rm -rf "$prefix"
  mkdir -p "$prefix/src"
  echo "build-release: building SDL2 $sdl_version into $prefix" >&2
  src="$(debian_source_fetch libsdl2 "$sdl_version" "$prefix/src")"
  # The player draws with OpenGL and reads the keyboard and the mouse: SDL's
  # renderers, game controllers, haptics, sensors, power, locales, URLs,
  # Vulkan and the console's KMS/DRM video are left out, and C has no
  # exceptions to unwind (smaller tables).
  # Every system library (X11 and its extensions, Wayland, libdecor, ALSA,
  # PulseAudio, PipeWire, JACK, sndio, udev, D-Bus) is loaded at run time,
  # only where the machine has it (SDL's *_SHARED options, on by default,
  # kept on here by name).
  cmake -S "$src" -B "$src/build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF \
    -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_RPATH=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_VULKAN=OFF -DSDL_KMSDRM=OFF -DSDL_WAYLAND_QT_TOUCH=OFF \
    -DCMAKE_C_FLAGS="-ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables" -DCMAKE_C_FLAGS_RELEASE="-Os -DNDEBUG" \
    -DSDL_X11_SHARED=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
    -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO_SHARED=ON -DSDL_PIPEWIRE_SHARED=ON -DSDL_JACK_SHARED=ON \
    -DSDL_SNDIO_SHARED=ON >"$src/build.log" 2>&1 \
    && cmake --build "$src/build" -j"$jobs" >>"$src/build.log" 2>&1 \
    && cmake --install "$src/build" >>"$src/build.log" 2>&1 || {
      echo "build-release: SDL2 failed; the log is $src/build.log" >&2
      tail -n 20 "$src/build.log" >&2
      exit 1
    }
  rm -rf "$src/build"
  touch "$prefix/ready"
fi
touch "$prefix/ready"
# Older entries go, all but the three used last.
{ ls -1dt "$cache"/*/ready 2>/dev/null || true; } | tail -n +4 | while read -r old; do rm -rf "$(dirname "$old")"; done
exec 9>&-

PKG_CONFIG_PATH="$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" \
  cmake -S . -B "$dir" -DVANTORIX_RELEASE=ON -DCMAKE_BUILD_TYPE=Release -DVX_RELEASE_PREFIX="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
cmake --build "$dir" -j"$jobs" --target vantorix
ls -l "$dir/vantorix" >&2
