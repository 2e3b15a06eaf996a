#!/usr/bin/env bash
# Start-up of a packed program (vantorix --pack) against the same show and
# music through --project with the pair in the working directory. Both run
# from the same kind of folder, alternately, RUNS times each; the medians of
# two spans are printed:
#   first frame  exec to exit of --capture --frames 1 at 192x81 (--scale
#                0.25): the show's whole start-up, its music read and
#                decoded, the GL context, the programs and one frame;
#   show only    exec to exit of --inspect 0: what differs most, the payload
#                read and checked (its CRC over the music too) against the
#                .vxshow read and compiled, without GL or music decoding.
# The figure is the first frame's ratio, packed / --project (goal: at most
# 1.05). A measurement, not a test.
#
# Usage: bench/pack_startup.sh [RUNS]   (default 9; needs scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-9}"
native="$(realpath "${VANTORIX_BUILD_DIR:-build}/vantorix")"
music="$(realpath "${VANTORIX_BUILD_DIR:-build}/music")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$native" --export-project "$work/show.vxshow" >/dev/null
"$native" --pack "$work/packed" --project "$work/show.vxshow" --music "$music" >/dev/null
mkdir -p "$work/packed-run" "$work/project-run"
cp "$music/intro.ogg" "$music/loop.ogg" "$work/project-run/"

python3 - "$runs" "$work" "$native" <<'PY'
import os, shutil, statistics, subprocess, sys, time
runs, work, native = int(sys.argv[1]), sys.argv[2], sys.argv[3]
show = os.path.join(work, "show.vxshow")
variants = {
    "packed": (os.path.join(work, "packed-run"), [os.path.join(work, "packed")]),
    "--project": (os.path.join(work, "project-run"), [native, "--project", show]),
}
spans = {
    "first frame": ["--capture", "out", "--mode", "192x81", "--scale", "0.25", "--frames", "1", "--overwrite"],
    "show only": ["--inspect", "0"],
}
times = {(span, name): [] for span in spans for name in variants}
for span, args in spans.items():
    # One run of each unmeasured: the files in the page cache for both.
    for i in range(runs + 1):
        for name, (cwd, command) in variants.items():
            start = time.perf_counter()
            subprocess.run(command + args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if i > 0:
                times[(span, name)].append(time.perf_counter() - start)
for span in spans:
    packed = statistics.median(times[(span, "packed")])
    project = statistics.median(times[(span, "--project")])
    print("%-12s packed %8.1f ms   --project %8.1f ms   ratio %.3f   (medians of %d)"
          % (span, packed * 1000, project * 1000, packed / project, runs))
size = os.path.getsize(os.path.join(work, "packed")) - os.path.getsize(native)
print("the pack adds %d bytes to the player's %d" % (size, os.path.getsize(native)))
PY
