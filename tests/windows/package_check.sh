#!/usr/bin/env bash
# Checks the Windows zip: the files it must hold, an exe that needs only
# DLLs every Windows has, and that the unpacked player, started from another
# folder under Wine, finds the music beside it and renders with it.
# Prints one line per check and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/package_check.sh ZIP   (needs an X display for Wine:
#        run it under xvfb-run)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
zip="$(realpath "${1:?usage: package_check.sh ZIP}")"
# shellcheck source=tests/windows/checks.sh
. "$here/checks.sh" "windows package"

python3 -m zipfile -e "$zip" "$work/unpacked" || { echo "FAIL cannot unpack $zip"; exit 1; }
top="$(find "$work/unpacked" -mindepth 1 -maxdepth 1 -type d)"
missing=""
for f in vantorix.exe README.txt music/intro.ogg music/loop.ogg examples/invitation.vxshow licenses/libsdl2.txt licenses/libogg.txt \
  licenses/libvorbis.txt licenses/freetype.txt licenses/libpng1.6.txt licenses/zlib.txt \
  licenses/mingw-w64-runtime.txt licenses/gcc-runtime.txt; do
  [ -s "$top/$f" ] || missing="$missing $f"
done
if [ -z "$missing" ]; then
  pass "the zip holds $(basename "$top")/ with the exe, README.txt, the music, the example show and the licences"
else
  fail "the zip lacks:$missing"
fi

# README.txt offers only options the exe's --help has; the two it names as
# missing are those the help leaves out.
help="$(cd "$work" && "$wine" "$top/vantorix.exe" --help 2>/dev/null | tr -d '\r')"
readme="$(tr -d '\r' <"$top/README.txt")"
missing_part="$(sed -n '/not part of this build/,/^$/p' <<<"$readme")"
offered="$(sed '/not part of this build/,/^$/d' <<<"$readme" | grep -o -- '--[a-z][a-z-]*' | sort -u)"
absent="$(grep -o -- '--[a-z][a-z-]*' <<<"$missing_part" | sort -u | tr '\n' ' ')"
unknown=""
for option in $offered; do
  [[ "$help" == *"$option"* ]] || unknown="$unknown $option"
done
for option in $absent; do
  [[ "$help" != *"$option"* ]] || unknown="$unknown $option(named missing)"
done
if [ -n "$offered" ] && [ -z "$unknown" ] && [ "$absent" = "--record --watch " ]; then
  pass "README.txt offers $(echo $offered | wc -w) options, all in --help; names --record and --watch as missing"
else
  fail "README.txt and --help differ:${unknown:- missing '$absent'}"
fi

# Only system DLLs (Winsock for --sync among them): no MinGW runtime, SDL or
# other library beside the exe.
allowed=' ADVAPI32.dll GDI32.dll IMM32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll OPENGL32.dll GLU32.dll SETUPAPI.dll SHELL32.dll USER32.dll VERSION.dll WINMM.dll WS2_32.dll '
dlls="$(x86_64-w64-mingw32-objdump -p "$top/vantorix.exe" | awk '/DLL Name:/ { print $3 }' | sort -u | tr '\n' ' ')"
foreign=""
for d in $dlls; do
  [[ "${allowed,,}" == *" ${d,,} "* ]] || foreign="$foreign $d"
done
if [ -n "$dlls" ] && [ -z "$foreign" ]; then
  pass "vantorix.exe needs only system DLLs: $dlls"
else
  fail "vantorix.exe needs DLLs that Windows does not have:$foreign"
fi

# --help and README.txt name the places this build takes the music from:
# those of Linux but for the XDG folder, which Windows does not keep.
music_line="$(sed -n '2,4p' <<<"$help" | tr '\n' ' ')"
if [[ "$music_line" == *'..\share\vantorix\music'* ]] && [[ "$music_line" != *XDG* ]] \
  && [[ "$readme" == *'..\share\vantorix\music'* ]] && [[ "$readme" != *XDG* ]]; then
  pass "--help and README.txt name ..\\share\\vantorix\\music and no XDG folder"
else
  fail "--help and README.txt on the music: '$music_line'"
fi

# Where they say it looks, it does: an installed pair, with none in the
# working directory and none beside the exe, and an XDG_DATA_HOME (a Windows
# path to a pair) passed over.
installed="$work/install"
mkdir -p "$installed/bin" "$installed/share/vantorix/music" "$work/nowhere" "$work/xdg/vantorix/music"
cp "$top/vantorix.exe" "$installed/bin/"
cp "$top/music/intro.ogg" "$top/music/loop.ogg" "$installed/share/vantorix/music/"
cp "$top/music/intro.ogg" "$top/music/loop.ogg" "$work/xdg/vantorix/music/"
xdg="Z:${work//\//\\}\\xdg"
(cd "$work/nowhere" && XDG_DATA_HOME="$xdg" "$wine" "$installed/bin/vantorix.exe" --capture out --mode 64x28 \
  --fps 1 --frames 1 --scale 0.25 --verbose >/dev/null 2>"$work/err")
status=$?
line="$(grep '^AUDIO: music from' "$work/err" | tr -d '\r')"
if [ $status = 0 ] && [[ "$line" == *"(the program's installation)"* ]]; then
  pass "installed: ${line#AUDIO: }"
else
  fail "installed: status $status, '$line'"
fi

# Started from another folder, it takes the music beside it.
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && "$wine" "$top/vantorix.exe" --capture out --mode 64x28 --fps 1 --frames 2 --scale 0.25 \
  --verbose >/dev/null 2>"$work/err")
status=$?
line="$(grep '^AUDIO: music from' "$work/err" | tr -d '\r')"
sound="$(python3 -c "
import array, sys, wave
w = wave.open(sys.argv[1]); d = array.array('h', w.readframes(w.getnframes()))
print(max(abs(v) for v in d) if d else 0)" "$work/elsewhere/out/audio.wav" 2>/dev/null)"
if [ $status = 0 ] && [[ "$line" == *"(the program's folder)"* ]] && [ "${sound:-0}" -gt 0 ]; then
  pass "unpacked and started elsewhere: ${line#AUDIO: }; audio.wav holds sound"
else
  fail "unpacked and started elsewhere: status $status, '$line', loudest sample '${sound:-none}'"
fi

# The example show file is the invitation: it plays as the built-in one does.
(cd "$top" && "$wine" vantorix.exe --project 'examples\invitation.vxshow' --inspect 44 >"$work/example" 2>&1)
status=$?
(cd "$top" && "$wine" vantorix.exe --inspect 44 >"$work/builtin" 2>&1)
if [ $status = 0 ] && [ -s "$work/example" ] && cmp -s "$work/example" "$work/builtin"; then
  pass "examples\\invitation.vxshow (Windows line ends) loads and is the built-in invitation at 44 s"
else
  fail "examples\\invitation.vxshow: status $status; $(head -c 300 "$work/example" | tr -d '\r')"
fi

finish_checks
