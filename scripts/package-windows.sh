#!/usr/bin/env bash
# Packs the Windows player into build-windows/package/vantorix-VERSION-win64.zip:
# vantorix.exe, music\intro.ogg and music\loop.ogg (the placeholder pair the
# build makes), README.txt (dist/windows/README.txt, with Windows line
# ends), examples\invitation.vxshow (the invitation's commented show file) and licenses\ with the copyright notices of the libraries linked in,
# taken from their Debian source packages. Builds first
# (scripts/build-windows.sh); prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${VANTORIX_WINDOWS_BUILD_DIR:-build-windows}"
scripts/build-windows.sh >&2
version="$(sed -n 's/^project(vantorix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="vantorix-$version-win64"
stage="$out/package/$name"
rm -rf "$stage" "$out/package/$name.zip"
mkdir -p "$stage/music" "$stage/licenses" "$stage/examples"
cp "$out/vantorix.exe" "$stage/"
cp "$out/music/intro.ogg" "$out/music/loop.ogg" "$stage/music/"
sed 's/$/\r/' dist/windows/README.txt >"$stage/README.txt"
sed 's/$/\r/' project/invitation.vxshow >"$stage/examples/invitation.vxshow"
# The notices of what is inside the exe: the cross-built libraries, zlib,
# and MinGW-w64's runtime (its C runtime, winpthreads, libstdc++).
notice() { sed 's/$/\r/' "$2" >"$stage/licenses/$1.txt"; }
for dir in "$out"/deps-src/*/; do
  pkg="$(basename "$dir")"
  case "$pkg" in
    googletest-*) continue ;;  # the tests' only
  esac
  notice "${pkg%%-[0-9]*}" "$dir/debian/copyright"
done
notice zlib /usr/share/doc/libz-mingw-w64-dev/copyright
notice mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
notice gcc-runtime /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
(cd "$out/package" && python3 -m zipfile -c "$name.zip" "$name")
realpath "$out/package/$name.zip"
