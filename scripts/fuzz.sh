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
# player's own build. Exits non-zero on a finding; the input that caused it
# is left in build-fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
dir="${VANTORIX_FUZZ_DIR:-build-fuzz}"

cmake -S fuzz -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target music_loader_fuzz project_loader_fuzz show_text_fuzz \
  sync_commands_fuzz show_payload_fuzz

# The seeds are remade every run (sox output may change between versions);
# what the fuzzer found on earlier runs stays in corpus/.
rm -rf "$dir/seeds" "$dir/project-seeds" "$dir/show-text-seeds" "$dir/sync-seeds" "$dir/payload-seeds"
scripts/make_fuzz_corpus.sh "$dir/seeds"
mkdir -p "$dir/project-seeds" "$dir/show-text-seeds" "$dir/sync-seeds" "$dir/payload-seeds"
cp "$dir/invitation.blob" "$dir/project-seeds/invitation"
cp "$dir/clear_show.blob" "$dir/project-seeds/clear_show"
cp project/invitation.vxshow "$dir/show-text-seeds/invitation"
cp tests/sync/clear_show.vxshow "$dir/show-text-seeds/clear_show"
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

# fuzz NAME TARGET MAX_LEN CORPUS SEEDS [options...]
fuzz() {
  local name=$1 target=$2 max_len=$3 corpus=$4 seeds=$5
  shift 5
  echo "== fuzzing the ${name} for ${seconds} s"
  local log="$dir/$target.log" status=0
  "$dir/$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 \
    -timeout=30 -print_final_stats=1 -artifact_prefix="$dir/findings/$target-" "$@" \
    "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz: ${name} FAILED (status $status); inputs in $dir/findings/" >&2
    return 1
  fi
  echo "fuzz: no finding in the ${name} in ${seconds} s"
}

failed=0
# Decoded music of a few seconds is plenty; a bigger input only slows it.
fuzz "music loader" music_loader_fuzz 65536 "$dir/corpus" "$dir/seeds" "$@" || failed=1
# A little more than the invitation's 6400 bytes: room for longer streams.
fuzz "project loader" project_loader_fuzz 8192 "$dir/project-corpus" "$dir/project-seeds" "$@" || failed=1
# Room for the whole invitation file and a little more.
fuzz "show text reader" show_text_fuzz 65536 "$dir/show-text-corpus" "$dir/show-text-seeds" "$@" || failed=1
# Enough for a few thousand commands.
fuzz "sync command reader" sync_commands_fuzz 65536 "$dir/sync-corpus" "$dir/sync-seeds" "$@" || failed=1
# The invitation's payload seed and room for longer parts.
fuzz "packed show's payload reader" show_payload_fuzz 16384 "$dir/payload-corpus" "$dir/payload-seeds" "$@" ||
  failed=1
exit "$failed"
