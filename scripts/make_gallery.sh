#!/usr/bin/env bash
# Renders every fullscreen program of the shader library (8 to 41) once with
# its defaults into docs/gallery/programNN.png and writes the index
# docs/gallery/README.md. Needs a built vantorix; no display server (SDL's
# offscreen driver).
#
#   scripts/make_gallery.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
exe="$build/vantorix"
size="${VANTORIX_GALLERY_SIZE:-320x135}"
out=docs/gallery

if [[ ! -x "$exe" ]]; then
    echo "make_gallery: no $exe; build first (scripts/build.sh)" >&2
    exit 1
fi
export SDL_VIDEODRIVER=offscreen

# Number and purpose, in a few words.
programs=(
    "8|Sum of inputs (by default just the first: the test image)"
    "9|Occlusion denoise"
    "10|Vertical blur"
    "11|Horizontal blur"
    "12|Hexagonal bokeh, first pass"
    "13|Hexagonal bokeh, second pass"
    "14|Vector smear"
    "15|Sun flare and lens dirt"
    "16|Vertical flip"
    "17|Blur pyramid step (the show's glow)"
    "18|Bloom composite (the show)"
    "19|Luminance gradient"
    "20|Cross-fade"
    "21|Camera motion blur"
    "22|Product of inputs (none by default: white)"
    "23|Occlusion apply"
    "24|Alpha-over"
    "25|Rotation"
    "26|Horizon-based ambient occlusion"
    "27|Temporal anti-aliasing"
    "28|Post-processing grade (the show)"
    "29|Sky fill of a G-buffer. Shows only the test image: its first output is a copy of the colour input, and the sky goes to the third, which --render-program does not write"
    "30|Checkerboard"
    "31|Deferred sun lighting. Shows only the test image: its alpha of 1 reads as no geometry everywhere, so the emissive input (the test image) passes through, whatever the settings"
    "32|Moving test scene"
    "33|Sphere-traced scene (the show)"
    "34|Scale pattern"
    "35|Four-corner gradient"
    "36|Half plane"
    "37|Noise image"
    "38|Material test scene (pass 0 by default: writes zero)"
    "39|Flat colour"
    "40|Stylised geometry scene. The default camera sits inside the solid; the overview below places it outside"
    "41|Two arrows"
)

# A few programs whose defaults show little, again with settings:
# number|file tag|what|--set arguments.
extras=(
    "37|scale|noise at 60 x 60|scale=60,60"
    "38|pass2|geometry pass (albedo), camera above the pedestal|deferredPassIndexFloat=2 cam_pos=0,12,25 cam_dir=0,-0.37,-0.93"
    "40|overview|camera outside the boxes, dimmer sun|cam_pos=30,20,30 cam_dir=-0.64,-0.42,-0.64 sun_strength=2"
)

render() {
    local n="$1" file="$2"
    shift 2
    if ! "$exe" --render-program "$n" --size "$size" --out "$out/$file" "$@" 2>/dev/null; then
        echo "make_gallery: program $n failed:" >&2
        "$exe" --render-program "$n" --size "$size" --out "$out/$file" "$@" || true
        exit 1
    fi
    echo "program $n -> $out/$file" >&2
}

mkdir -p "$out"
rm -f "$out"/program??.png "$out"/program??-*.png
{
    echo "# Gallery of the shader library"
    echo
    echo "Each fullscreen program of the library (8 to 41) drawn once with its defaults at $size by"
    echo "\`vantorix --render-program N --size $size --out programNN.png\`; made by"
    echo "\`scripts/make_gallery.sh\`. The picture is the program's first colour output, RGB clamped"
    echo "to 0..1 (alpha dropped, no tone mapping, so HDR programs look overexposed). Every sampler"
    echo "input sees the built-in test image: a colour gradient under an 8 x 8 checker, with"
    echo "mipmaps (the picture of program 8 shows it). Programs 0 to 7 need compute, tessellation,"
    echo "points or mesh data and have no picture."
    echo
    echo "| # | purpose | picture |"
    echo "|---|---|---|"
} > "$out/README.md"

for entry in "${programs[@]}"; do
    n="${entry%%|*}"
    purpose="${entry#*|}"
    file=$(printf 'program%02d.png' "$n")
    render "$n" "$file"
    echo "| $n | $purpose | ![program $n]($file) |" >> "$out/README.md"
done

{
    echo
    echo "## With settings"
    echo
    echo "| # | what | settings | picture |"
    echo "|---|---|---|---|"
} >> "$out/README.md"
for entry in "${extras[@]}"; do
    IFS='|' read -r n tag what sets <<< "$entry"
    file=$(printf 'program%02d-%s.png' "$n" "$tag")
    args=()
    for s in $sets; do
        args+=(--set "$s")
    done
    render "$n" "$file" "${args[@]}"
    echo "| $n | $what | \`${args[*]}\` | ![program $n, $tag]($file) |" >> "$out/README.md"
done
du -ch "$out"/*.png | tail -1 >&2
