#!/usr/bin/env bash
# Makes the seed corpus of the music fuzzer (fuzz/music_loader_fuzz.cpp) in
# DIR: pairs of small Ogg Vorbis files like the audio tests' fixtures, made
# with sox, each packed as a 4-byte little-endian intro length, the intro,
# then the loop. A few damaged pairs seed the refusal paths.
# Usage: scripts/make_fuzz_corpus.sh DIR
set -euo pipefail
out=${1:?usage: make_fuzz_corpus.sh DIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ogg FILE FRAMES CHANNELS RATE WAVE
ogg() {
  if [ "$2" -eq 0 ]; then
    sox -R -r "$4" -c "$3" -n "$1" trim 0 0 2>/dev/null
  else
    sox -R -r "$4" -c "$3" -n "$1" synth "${2}s" $5 gain -6 2>/dev/null
  fi
}

# pack NAME INTRO LOOP
pack() {
  local n
  n=$(stat -c %s "$2")
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))" \
    >"$out/$1"
  cat "$2" "$3" >>"$out/$1"
}

# name, intro frames/channels/rate, loop frames/channels/rate
while read -r name ifr ich irate lfr lch lrate; do
  ogg "$work/$name-intro.ogg" "$ifr" "$ich" "$irate" "square 300"
  ogg "$work/$name-loop.ogg" "$lfr" "$lch" "$lrate" "sawtooth 500"
  pack "$name" "$work/$name-intro.ogg" "$work/$name-loop.ogg"
done <<'CASES'
stereo 4410 2 44100 6615 2 44100
mono 3000 1 44100 5000 1 44100
mono_intro_stereo_loop 3000 1 44100 5000 2 44100
stereo_intro_mono_loop 3000 2 44100 5000 1 44100
rate_22050 2205 2 22050 4410 2 22050
no_intro_short_loop 0 2 44100 1500 2 44100
one_frame_rest 2049 2 44100 2049 2 44100
three_channels 1000 3 44100 1000 3 44100
empty_loop 1000 2 44100 0 2 44100
CASES

# Damaged: the loop cut in the middle, and a loop that is no Ogg at all.
head -c 3000 "$work/stereo-loop.ogg" >"$work/cut.ogg"
pack cut_loop "$work/stereo-intro.ogg" "$work/cut.ogg"
printf 'not an ogg file\n' >"$work/text.ogg"
pack text_loop "$work/stereo-intro.ogg" "$work/text.ogg"
echo "fuzz corpus: $(ls "$out" | wc -l) seeds in $out"
