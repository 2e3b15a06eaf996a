#!/usr/bin/env bash
# The release player against the maker's: what it needs from the system
# (objdump -p: only the C library and OpenGL; no symbol asks for a C library
# newer than GLIBC_2.35, none for a C++ runtime or libgcc of the system's),
# what it says of what it has not (--record, --edit), the show's frames and
# sound byte for byte the maker's player's, and the maker's --pack taking its
# bytes. One line per check; fails if any fails.
#   tests/release/release_check.sh RELEASE MAKER
set -uo pipefail
release="$(realpath "$1")"
maker="$(realpath "$2")"
failed=0
pass() { echo "ok: $*"; }
fail() { echo "FAILED: $*"; failed=1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The libraries it asks the loader for.
allowed='^(libc\.so\.6|libm\.so\.6|libdl\.so\.2|libpthread\.so\.0|librt\.so\.1|ld-linux-x86-64\.so\.2|libOpenGL\.so\.0|libGL\.so\.1|libGLX\.so\.0|libEGL\.so\.1)$'
needed="$(objdump -p "$release" | awk '$1 == "NEEDED" { print $2 }')"
others="$(grep -Ev "$allowed" <<<"$needed" || true)"
[ -n "$needed" ] && [ -z "$others" ] && pass "needs only $(tr '\n' ' ' <<<"$needed")" ||
  fail "needs libraries beyond the C library and OpenGL: $(tr '\n' ' ' <<<"$others")"

# The symbol versions it asks for.
versions="$(objdump -T "$release" | grep -o '(\?\(GLIBC\|GLIBCXX\|CXXABI\|GCC\)_[0-9.]*' | tr -d '(' | sort -Vu)"
newest="$(grep '^GLIBC_' <<<"$versions" | sort -V | tail -n 1)"
runtime="$(grep -v '^GLIBC_' <<<"$versions" || true)"
if [ -n "$newest" ] && [ "$(printf '%s\nGLIBC_2.35\n' "$newest" | sort -V | tail -n 1)" = GLIBC_2.35 ]; then
  pass "its newest C library symbol is $newest"
else
  fail "it asks for $newest, newer than GLIBC_2.35"
fi
[ -z "$runtime" ] && pass "no symbol of the system's C++ runtime or libgcc" ||
  fail "it asks for the system's runtime: $(tr '\n' ' ' <<<"$runtime")"
if objdump -h "$release" | grep -q '\.debug_\|\.symtab'; then fail "it is not stripped"; else pass "stripped"; fi

# What a release has not, in one line each, before any work.
while IFS='|' read -r args words; do
  # shellcheck disable=SC2086
  out="$(cd "$work" && "$release" $args 2>&1)"
  status=$?
  if [ "$status" -eq 2 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && [[ "$out" == *"$words"* ]]; then
    pass "$args: $out"
  else
    fail "$args: status $status, said: $out"
  fi
done <<'CASES'
--record show.mp4 --mode 64x36|a release of vantorix records nothing
--quality high|a release of vantorix records nothing
--edit|a release of vantorix has no editor
CASES

# The show's frames and sound, default options, at three times, with the
# maker's build's placeholder music in the working directory.
music="$(dirname "$maker")/music"
mkdir -p "$work/show"
cp "$music"/*.ogg "$work/show/"
for t in 4.5 44 72; do
  for who in release maker; do
    (cd "$work/show" && "${!who}" --capture "$work/$who-$t" --mode 480x270 --scale 0.25 --start "$t" --frames 1 \
      >/dev/null 2>"$work/$who-$t.err") || fail "--capture at $t s by the $who player: $(cat "$work/$who-$t.err")"
  done
  same=1
  for f in "$work/maker-$t"/*; do
    cmp -s "$f" "$work/release-$t/$(basename "$f")" || { same=0; fail "at $t s: $(basename "$f") differs"; }
  done
  [ "$same" -eq 1 ] && [ -s "$work/maker-$t/audio.wav" ] && pass "at $t s the frame and audio.wav are the maker's player's"
done

# The maker's --pack, with this release player beside it, packs its bytes.
mkdir -p "$work/tree/build" "$work/tree/build-release" "$work/pack"
ln "$maker" "$work/tree/build/vantorix" 2>/dev/null || cp "$maker" "$work/tree/build/vantorix"
cp "$release" "$work/tree/build-release/vantorix"
(cd "$work/pack" && "$maker" --export-project show.vxshow >/dev/null 2>&1)
said="$(cd "$work/pack" && env -u VANTORIX_RELEASE_PLAYER "$work/tree/build/vantorix" --pack packed \
  --project show.vxshow --music "$music" 2>&1)"
size="$(stat -c %s "$release")"
if [[ "$said" == *"PACK: the player: the release player $work/tree/build-release/vantorix"* ]] &&
  cmp -s -n 4096 "$release" "$work/pack/packed" &&
  [ "$(cmp -l -n "$size" "$release" "$work/pack/packed" | wc -l)" -le 8 ]; then
  pass "the maker's --pack packs the release player beside it"
else
  fail "the maker's --pack did not take the release player: $said"
fi
exit "$failed"
