#!/usr/bin/env bash
# Fuzzes the music loader and the playback ring (fuzz/music_loader_fuzz.cpp)
# for SECONDS (default 60) with libFuzzer, starting from the seed corpus of
# scripts/make_fuzz_corpus.sh. Builds with clang in build-fuzz/ (or
# $VANTORIX_FUZZ_DIR), apart from the player's own build. Exits non-zero on
# a finding; the input that caused it is left in build-fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
dir="${VANTORIX_FUZZ_DIR:-build-fuzz}"

cmake -S fuzz -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" --target music_loader_fuzz

# The seeds are remade every run (sox output may change between versions);
# what the fuzzer found on earlier runs stays in corpus/.
rm -rf "$dir/seeds"
scripts/make_fuzz_corpus.sh "$dir/seeds"
mkdir -p "$dir/corpus" "$dir/findings"

echo "== fuzzing the music loader for ${seconds} s"
log="$dir/fuzz.log"
status=0
# Decoded music of a few seconds is plenty; a bigger input only slows it.
"$dir/music_loader_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=30 -print_final_stats=1 -artifact_prefix="$dir/findings/" "$@" \
  "$dir/corpus" "$dir/seeds" >"$log" 2>&1 || status=$?
grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)' "$log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz: FAILED (status $status); inputs in $dir/findings/" >&2
  exit 1
fi
echo "fuzz: no finding in ${seconds} s"
