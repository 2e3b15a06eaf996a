#!/usr/bin/env bash
# The Windows player packs a show under Wine (vantorix.exe --pack
# myshow.exe): the payload it appends is the Linux player's byte for byte,
# the packed exe plays where no music is the frames and the music of
# vantorix.exe --project byte for byte, names itself by the show's title,
# packed again holds one payload, refuses a damaged payload with one line,
# and scripts/package-windows.sh zips it with a README naming the show.
# Prints one line per check and "N passed, N failed"; exits 1 on a failure.
#
# Usage: tests/windows/packed_show.sh VANTORIX.EXE NATIVE_BINARY   (under xvfb-run)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
exe="$(realpath "${1:?usage: packed_show.sh VANTORIX.EXE NATIVE_BINARY}")"
native="$(realpath "${2:?usage: packed_show.sh VANTORIX.EXE NATIVE_BINARY}")"
# shellcheck source=tests/windows/checks.sh
. "$here/checks.sh" "windows packed show"
cd "$work" || exit 1

title="$("$root/tests/web/edited_show.py" "$native" "$work")" || { fail "the edited show"; finish_checks; exit; }
run() { "$wine" "$@" 2>>"$work/err" | tr -d '\r'; }
size() { stat -c %s "$1"; }
capture=(--capture out --mode 128x54 --scale 0.25 --start 44 --frames 2)

said="$(run "$exe" --pack myshow.exe --project show.vxshow --music music)"
[ -s myshow.exe ] && [[ "$said" == "PACK: wrote myshow.exe"* ]] && pass "--pack under Wine: ${said:0:60}..." ||
  fail "--pack under Wine: '$said' $(tail -n 1 "$work/err")"
# The maker's player packs itself here (a release player may lie beside it):
# the payload is what is compared.
VANTORIX_RELEASE_PLAYER=none "$native" --pack linux --project show.vxshow --music music >/dev/null 2>&1
if cmp -s <(tail -c +$(($(size "$exe") + 1)) myshow.exe) <(tail -c +$(($(size "$native") + 1)) linux); then
  pass "the payload after the exe's $(size "$exe") bytes is the Linux player's, $(($(size myshow.exe) - $(size "$exe"))) bytes"
else
  fail "the payload differs from the Linux player's"
fi

# Alone in a folder and run from an empty one, where no music is (the pair
# it was packed from lies in music\ beside myshow.exe, a place it searches),
# against vantorix.exe --project with the pair beside it.
mkdir -p alone/empty reference && cp myshow.exe alone/ && cp music/*.ogg reference/
(cd alone/empty && "$wine" ../myshow.exe "${capture[@]}" --verbose 2>../err >/dev/null)
(cd reference && run "$exe" --project ../show.vxshow "${capture[@]}" >/dev/null)
same=1
for f in frame-000000.png frame-000001.png audio.wav; do
  [ -s "alone/empty/out/$f" ] && cmp -s "alone/empty/out/$f" "reference/out/$f" || same=0
done
[ $same = 1 ] && grep -q "^AUDIO: music from .*myshow.exe (packed into the program)" <(tr -d '\r' <alone/err) &&
  pass "alone, where no music is: frames and audio.wav are --project's byte for byte, the music its own" ||
  fail "alone, where no music is: the capture differs from --project's ($(tr -d '\r' <alone/err | grep -v '^FONT:' | head -n 2))"

first="$(run ./myshow.exe --version | head -n 1)"
[ "$first" = "$title" ] && pass "--version's first line: $first" || fail "--version's first line: '$first'"

run ./myshow.exe --pack again.exe --project show.vxshow --music "$root/build-windows/music" >/dev/null
run "$exe" --pack fresh.exe --project show.vxshow --music "$root/build-windows/music" >/dev/null
[ -s again.exe ] && cmp -s again.exe fresh.exe && pass "packed again: one payload, as vantorix.exe packs it" ||
  fail "packed again: $(size again.exe 2>/dev/null) bytes, vantorix.exe's $(size fresh.exe 2>/dev/null)"

cp myshow.exe damaged.exe
printf '\xff' | dd of=damaged.exe bs=1 seek=$(($(size myshow.exe) - 1000)) conv=notrunc 2>/dev/null
"$wine" ./damaged.exe "${capture[@]}" >/dev/null 2>damaged.err
status=$?
line="$(tr -d '\r' <damaged.err)"
[ $status = 2 ] && [ "$(printf '%s\n' "$line" | wc -l)" = 1 ] && [ ! -e out ] &&
  [[ "$line" == "PACK: "*"damaged.exe: the packed show is damaged: its checksum fails" ]] &&
  pass "a flipped byte: status 2, one line, $line" || fail "a flipped byte: status $status, '$line'"

zip="$("$root/scripts/package-windows.sh" --show "$work/myshow.exe" 2>>"$work/err")"
if python3 -m zipfile -e "$zip" unpacked 2>/dev/null && [ -s unpacked/myshow-win64/myshow.exe ] &&
  [ -s unpacked/myshow-win64/licenses/libsdl2.txt ] && [ ! -e unpacked/myshow-win64/music ] &&
  head -n 1 unpacked/myshow-win64/README.txt | tr -d '\r' | grep -qxF "$title" &&
  cmp -s unpacked/myshow-win64/myshow.exe myshow.exe; then
  pass "package-windows.sh --show: $(basename "$zip") with the exe, a README naming the show and the licences"
else
  fail "package-windows.sh --show: '$zip'"
fi
finish_checks
