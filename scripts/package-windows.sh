#!/usr/bin/env bash
# Packs the Windows player into build-windows/package/vantorix-VERSION-win64.zip:
# vantorix.exe, music\intro.ogg and music\loop.ogg (the placeholder pair the
# build makes), README.txt (dist/windows/README.txt, with Windows line
# ends), examples\invitation.vxshow (the invitation's commented show file) and licenses\ with the copyright notices of the libraries linked in,
# taken from their Debian source packages. Builds first
# (scripts/build-windows.sh); prints the zip's path.
#
#   scripts/package-windows.sh --show SHOW.exe
# zips a packed show instead (one vantorix.exe --pack wrote, see the README's
# "Releasing a show"): build-windows/package/SHOW-win64.zip holding SHOW\
# with SHOW.exe, a README.txt naming the show (its title, as SHOW.exe
# --version gives it under Wine) and the same licenses\; no music folder,
# the exe holds its music.
set -euo pipefail
show=""
if [ "${1:-}" = --show ]; then
  show="$(realpath "${2:?usage: package-windows.sh [--show SHOW.exe]}")"
fi
cd "$(dirname "$0")/.."
out="${VANTORIX_WINDOWS_BUILD_DIR:-build-windows}"
scripts/build-windows.sh >&2
version="$(sed -n 's/^project(vantorix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
if [ -n "$show" ]; then
  exe="$(basename "$show")"
  name="${exe%.[eE][xX][eE]}-win64"
  # Its first --version line is its title (or its name): a damaged or
  # plain exe says otherwise, and is no show to zip.
  said="$(scripts/windows/wine-run.sh "$show" --version 2>&1 | tr -d '\r')" ||
    { echo "package-windows: $show does not start: $said" >&2; exit 1; }
  title="$(printf '%s\n' "$said" | head -n 1)"
  packer="$(printf '%s\n' "$said" | sed -n 2p)"
  [[ "$packer" == "packed with vantorix "* ]] ||
    { echo "package-windows: $show is no packed show (--version says '$title')" >&2; exit 1; }
  version="${packer#packed with vantorix }"
else
  name="vantorix-$version-win64"
fi
stage="$out/package/$name"
rm -rf "$stage" "$out/package/$name.zip"
mkdir -p "$stage/licenses"
if [ -n "$show" ]; then
  cp "$show" "$stage/"
  underline="$(printf '%s' "$title" | python3 -c 'import sys; print("=" * len(sys.stdin.read()))')"
  python3 - dist/windows/SHOW-README.txt "$title" "$underline" "$exe" "$version" >"$stage/README.txt" <<'PY'
import sys
template, title, underline, exe, version = sys.argv[1:]
text = open(template, encoding="utf-8").read()
for key, value in (("@TITLE@", title), ("@UNDERLINE@", underline), ("@EXE@", exe), ("@VERSION@", version)):
    text = text.replace(key, value)
sys.stdout.buffer.write(text.replace("\n", "\r\n").encode("utf-8"))
PY
else
  mkdir -p "$stage/music" "$stage/examples"
  cp "$out/vantorix.exe" "$stage/"
  cp "$out/music/intro.ogg" "$out/music/loop.ogg" "$stage/music/"
  sed 's/$/\r/' dist/windows/README.txt >"$stage/README.txt"
  sed 's/$/\r/' project/invitation.vxshow >"$stage/examples/invitation.vxshow"
fi
# The notices of what is inside the exe: the cross-built libraries (their
# sources beside the prefix the build was configured with), zlib, and
# MinGW-w64's runtime (its C runtime, winpthreads, libstdc++).
notice() { sed 's/$/\r/' "$2" >"$stage/licenses/$1.txt"; }
deps="$(sed -n 's/^VX_WINDOWS_PREFIX:[A-Z]*=//p' "$out/CMakeCache.txt")"
for dir in "$deps"/src/*/; do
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
