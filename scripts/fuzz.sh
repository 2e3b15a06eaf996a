#!/usr/bin/env bash
# Fuzzes, for SECONDS each (default 60) with libFuzzer:
#  - the music loader and the playback ring (fuzz/music_loader_fuzz.cpp),
#    from the seed corpus of scripts/make_fuzz_corpus.sh;
#  - the project loader and a few frames of the graph it builds
#    (fuzz/project_loader_fuzz.cpp), from the embedded invitation;
#  - the .vxshow text reader with the same loader (fuzz/show_text_fuzz.cpp),
#    from project/invitation.vxshow and the sync tests' show;
#  - what a sync editor sends, through the command reader and the client
#    (fuzz/sync_commands_fuzz.cpp), from a few editors' sessions;
#  - what follows a packed program's own bytes, through the payload reader
#    (fuzz/show_payload_fuzz.cpp), from small payloads made here.
# Builds with clang in build-fuzz/ (or $VANTORIX_FUZZ_DIR), apart from the
# player's own build in build/ (or $VANTORIX_BUILD_DIR), whose tools write
# the seeds. The fuzzers run side by side, each for SECONDS of processor
# time, however busy the machine. Exits
# non-zero on a finding; the input that caused it is left in
# build-fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
#        scripts/fuzz.sh build     (builds only: the test run builds at a
#                                   lower priority than it fuzzes)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
dir="${VANTORIX_FUZZ_DIR:-build-fuzz}"

# The plain tools that write the seeds come from the player's build.
host="${VANTORIX_BUILD_DIR:-build}"
if [ -z "${VANTORIX_HOST_BUILT:-}" ]; then
  cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$host" -j"$(nproc)" --target vx_project_gen vx_glyph_metrics_gen
fi
cmake -S fuzz -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVX_HOST_BUILD="$(realpath "$host")" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target music_loader_fuzz project_loader_fuzz show_text_fuzz \
  sync_commands_fuzz show_payload_fuzz
[ "$seconds" != build ] || exit 0

# The seeds are remade every run (sox output may change between versions);
# what the fuzzer found on earlier runs stays in corpus/.
rm -rf "$dir/seeds" "$dir/project-seeds" "$dir/show-text-seeds" "$dir/sync-seeds" "$dir/payload-seeds"
scripts/make_fuzz_corpus.sh "$dir/seeds"
mkdir -p "$dir/project-seeds" "$dir/show-text-seeds" "$dir/sync-seeds" "$dir/payload-seeds"
cp "$dir/invitation.blob" "$dir/project-seeds/invitation"
cp "$dir/clear_show.blob" "$dir/project-seeds/clear_show"
cp project/invitation.vxshow "$dir/show-text-seeds/invitation"
cp tests/sync/clear_show.vxshow "$dir/show-text-seeds/clear_show"
# A value nested 200,000 lists deep, which once overflowed the stack.
{
  printf '{"format": "vantorix-show", "version": 1, "endTime": '
  head -c 200000 /dev/zero | tr '\0' '['
  head -c 200000 /dev/zero | tr '\0' ']'
  printf ', "nodes": []}'
} >"$dir/show-text-seeds/deep"
# Editors' sessions: the greeting, keys on each track, a delete, rows, a
# pause and a save; and one that ends in half a command.
greeting='hello, demo!'
printf '%s\x00\x00\x00\x00\x00\x00\x00\x00\x10\x3f\x80\x00\x00\x01\x00\x00\x00\x00\x01\x00\x00\x00\x20\x40\x00\x00\x00\x02\x01\x00\x00\x00\x00\x00\x00\x00\x10\x03\x00\x00\x00\x40\x04\x01\x05' \
  "$greeting" >"$dir/sync-seeds/session"
printf '%s\x04\x00\x03\x00\x00\x01\x00\x00\x00\x00\x02' "$greeting" >"$dir/sync-seeds/half"
# Payloads as --pack writes them (parts, their u64 sizes, the CRC-32 of the
# parts and the sizes, "VXPACK01"), small: a few bytes for each part, and
# the invitation's blob with two tiny music parts.
python3 - "$dir/payload-seeds" "$dir/invitation.blob" <<'PY'
import os, struct, sys, zlib
out, blob = sys.argv[1], open(sys.argv[2], "rb").read()
def payload(*parts):
    sizes = struct.pack("<3Q", *(len(p) for p in parts))
    body = b"".join(parts)
    return body + sizes + struct.pack("<I", zlib.crc32(sizes, zlib.crc32(body))) + b"VXPACK01"
for name, parts in (("tiny", (b"B", b"I", b"L")), ("invitation", (blob, b"OggS intro", b"OggS loop"))):
    open(os.path.join(out, name), "wb").write(payload(*parts))
PY
mkdir -p "$dir/corpus" "$dir/project-corpus" "$dir/show-text-corpus" "$dir/sync-corpus" "$dir/payload-corpus" \
  "$dir/findings"

# fuzz NAME TARGET MAX_LEN CORPUS SEEDS [options...]: one fuzzer, its output
# in its log, until it has had SECONDS of processor time. libFuzzer counts
# time on the clock, and on a busy machine (the other fuzzers, or the test
# run's other steps) a minute on the clock is less than a minute of fuzzing:
# it starts again from its corpus for what is left. Prints what it did.
fuzz() {
  local name=$1 target=$2 max_len=$3 corpus=$4 seeds=$5
  shift 5
  local log="$dir/$target.log" status=0 spent=0 runs=0 TIMEFORMAT='%U %S'
  : >"$log"
  while [ "$status" -eq 0 ] && [ $((seconds - spent)) -ge 2 ] && [ "$runs" -lt 20 ]; do
    { time "$dir/$target" -max_total_time=$((seconds - spent)) -max_len="$max_len" -rss_limit_mb=2048 \
      -timeout=30 -print_final_stats=1 -artifact_prefix="$dir/findings/$target-" "$@" \
      "$corpus" "$seeds" >>"$log" 2>&1; } 2>"$dir/$target.time" || status=$?
    spent=$((spent + $(awk '{ printf "%d", $1 + $2 }' "$dir/$target.time")))
    runs=$((runs + 1))
  done
  {
    echo "== fuzzed the ${name} for ${spent} s of processor time, in ${runs} run(s)"
    awk '/^stat::number_of_executed_units/ { n += $NF } /^stat::new_units_added/ { u += $NF }
      /^stat::peak_rss_mb/ { if ($NF > m) m = $NF }
      END { printf "inputs run: %d, new in the corpus: %d, peak memory: %d MB\n", n, u, m }' "$log"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$log"
      echo "fuzz: ${name} FAILED (status $status); inputs in $dir/findings/"
    else
      echo "fuzz: no finding in the ${name} in ${spent} s"
    fi
  } >"$dir/$target.summary"
  echo "$status" >"$dir/$target.status"
}

# The fuzzers run side by side, all at once unless $VANTORIX_FUZZ_JOBS says
# how many: each fuzzes for its processor time however many share a core.
jobs=${VANTORIX_FUZZ_JOBS:-5}
targets=()
start() {  # the arguments of fuzz
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  targets+=("$2")
  rm -f "$dir/$2.status"
  fuzz "$@" &
}
# Decoded music of a few seconds is plenty; a bigger input only slows it.
start "music loader" music_loader_fuzz 65536 "$dir/corpus" "$dir/seeds" "$@"
# A little more than the invitation's 6400 bytes: room for longer streams.
start "project loader" project_loader_fuzz 8192 "$dir/project-corpus" "$dir/project-seeds" "$@"
# Room for the whole invitation file, and for values a level a byte deep far
# past the reader's limit (200,000 "[" once overflowed the stack) or long
# enough to make a message huge.
start "show text reader" show_text_fuzz 1048576 "$dir/show-text-corpus" "$dir/show-text-seeds" "$@"
# Enough for a few thousand commands.
start "sync command reader" sync_commands_fuzz 65536 "$dir/sync-corpus" "$dir/sync-seeds" "$@"
# The invitation's payload seed and room for longer parts.
start "packed show's payload reader" show_payload_fuzz 16384 "$dir/payload-corpus" "$dir/payload-seeds" "$@"

wait
failed=0
for target in "${targets[@]}"; do
  cat "$dir/$target.summary"
  [ "$(cat "$dir/$target.status" 2>/dev/null)" = 0 ] || failed=1
done
[ "$failed" -eq 0 ] || echo "fuzz: a fuzzer found something (above)" >&2
exit "$failed"
