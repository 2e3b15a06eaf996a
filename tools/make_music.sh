#!/usr/bin/env bash
# Makes Vantorix's placeholder music, an original piece synthesised with sox:
#   OUTDIR/intro.ogg  two bars that swell into the loop (about 4 s)
#   OUTDIR/loop.ogg   sixteen bars in A minor that repeat seamlessly (about 32 s)
# Both are 44100 Hz stereo Ogg Vorbis. The output is the same on every run.
# Usage: tools/make_music.sh OUTDIR
set -euo pipefail

out="${1:?usage: make_music.sh OUTDIR}"
command -v sox >/dev/null || { echo "make_music: sox is missing (scripts/deps.sh installs it)" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Whole frames everywhere, so that the parts join without a gap: a sixteenth
# note is 5512 frames (about 120 beats per minute), a bar sixteen of them.
step=5512
bar=$((16 * step))
introBars=2
loopBars=16

gen() { sox -R -r 44100 -c 1 -n -b 16 "$@"; }  # rate set on the null input, or synth runs at 48 kHz
join() { local dst=$1; shift; sox -R "$@" "$dst"; }

# Chords of the progression: arpeggio notes, bass note, pad notes.
declare -A arp=([Am]="A4 C5 E5 A5" [F]="F4 A4 C5 F5" [C]="C5 E5 G5 C6" [G]="G4 B4 D5 G5")
declare -A bass=([Am]=A1 [F]=F1 [C]=C2 [G]=G1)
declare -A pad=([Am]="A3 C4 E4" [F]="F3 A3 C4" [C]="C4 E4 G4" [G]="G3 B3 D4")
pattern=(0 1 2 3 2 1 0 2 1 3 2 1 0 1 2 3)

gen silence.wav trim 0 ${bar}s
for chord in Am F C G; do
    read -r -a notes <<<"${arp[$chord]}"
    for i in 0 1 2 3; do
        gen "arp_${chord}_$i.wav" synth ${step}s pluck "${notes[$i]}" fade 0 ${step}s 4000s gain -10
    done
    files=()
    for i in "${pattern[@]}"; do files+=("arp_${chord}_$i.wav"); done
    join "arpbar_$chord.wav" "${files[@]}"

    gen "bassnote_$chord.wav" synth $((2 * step))s sawtooth "${bass[$chord]}" gain -8 lowpass 500 \
        fade 30s $((2 * step))s 6000s
    join "bassbar_$chord.wav" $(for _ in 1 2 3 4 5 6 7 8; do echo "bassnote_$chord.wav"; done)

    read -r -a tones <<<"${pad[$chord]}"
    gen "padbar_$chord.wav" synth ${bar}s triangle "${tones[0]}" synth ${bar}s triangle mix "${tones[1]}" \
        synth ${bar}s sine mix "${tones[2]}" lowpass 1800 fade 8000s ${bar}s 8000s gain -16
done

# One bar of drums, a step at a time.
gen kick.wav synth ${step}s sine 150-45 fade 0 ${step}s 3000s gain -3
gen snare.wav synth ${step}s pinknoise synth ${step}s sine mix 190 gain -9 highpass 300 fade 0 ${step}s 4500s
gen hat.wav synth ${step}s whitenoise gain -20 highpass 7000 fade 0 ${step}s 5000s
gen rest.wav trim 0 ${step}s
sox -R -m kick.wav hat.wav step_kh.wav
sox -R -m snare.wav hat.wav step_sh.wav
cp hat.wav step_h.wav
beat=(kh rest h rest sh rest h rest kh rest kh h sh rest h h)
files=()
for s in "${beat[@]}"; do
    if [ "$s" = rest ]; then files+=(rest.wav); else files+=("step_$s.wav"); fi
done
join drumbar.wav "${files[@]}"
join hatbar.wav $(for _ in 1 2 3 4 5 6 7 8; do echo step_h.wav rest.wav; done)

# Tracks: intro (2 bars), then the loop twice. The loop is cut from the second
# pass, whose start carries the reverb tail of the first: the seam is inaudible.
progression=(Am Am F F C C G G Am Am F F C C G G)
padTrack=() ; bassTrack=() ; drumTrack=() ; arpTrack=()
padTrack+=(padbar_Am.wav padbar_Am.wav); bassTrack+=(silence.wav silence.wav)
drumTrack+=(silence.wav hatbar.wav); arpTrack+=(silence.wav silence.wav)
for pass in 1 2; do
    for i in "${!progression[@]}"; do
        c=${progression[$i]}
        padTrack+=("padbar_$c.wav"); bassTrack+=("bassbar_$c.wav"); drumTrack+=(drumbar.wav)
        if [ "$i" -ge 8 ]; then arpTrack+=("arpbar_$c.wav"); else arpTrack+=(silence.wav); fi
    done
done
join pad.wav "${padTrack[@]}"
join bass.wav "${bassTrack[@]}"
join drums.wav "${drumTrack[@]}"
join arps.wav "${arpTrack[@]}"

# The intro swells in from silence.
total=$(((introBars + 2 * loopBars) * bar))
introFrames=$((introBars * bar))
loopFrames=$((loopBars * bar))
sox -R pad.wav padswell.wav fade t ${introFrames}s ${total}s 0
# Stereo: pad and bass in the middle, drums slightly wide, arpeggio echoing
# from side to side.
sox -R arps.wav arps2.wav remix 1 1 delay 0 0.1875 gain -2
sox -R drums.wav drums2.wav remix 1 1 delay 0 0.004
sox -R padswell.wav pad2.wav remix 1 1
sox -R bass.wav bass2.wav remix 1 1
sox -R -m pad2.wav bass2.wav drums2.wav arps2.wav mix.wav reverb 40 50 60 trim 0 ${total}s gain -n -1

sox -R mix.wav -C 5 "$out/intro.ogg" trim 0 ${introFrames}s
sox -R mix.wav -C 5 "$out/loop.ogg" trim $((introFrames + loopFrames))s ${loopFrames}s
