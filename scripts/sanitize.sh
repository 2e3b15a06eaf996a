#!/usr/bin/env bash
# Builds the unit and audio tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the music-thread tests with ThreadSanitizer,
# and runs them. The OpenGL tests are left out: llvmpipe under a sanitizer is
# too slow to be worth it, and their code paths are covered by the plain run.
set -euo pipefail
cd "$(dirname "$0")/.."

targets_matching() {  # build dir, regex
  cmake --build "$1" --target help | sed -n 's/^\.\.\. \(test_[a-z_]*\).*/\1/p' | grep -E "$2" | tr '\n' ' '
}

run_sanitized() {  # build dir, sanitizers, target regex, ctest label regex, extra ctest args...
  local dir=$1 san=$2 pattern=$3 labels=$4
  shift 4
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_SANITIZE="$san" -DVANTORIX_BENCH=OFF >/dev/null
  # shellcheck disable=SC2046
  cmake --build "$dir" -j"$(nproc)" --target $(targets_matching "$dir" "$pattern")
  (cd "$dir" && ctest --output-on-failure -j2 -L "$labels" "$@")
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit and audio tests"
run_sanitized build-asan address,undefined '^test_(unit|audio)_' 'unit|audio' -E 'glslang'

echo "== ThreadSanitizer: music thread tests"
run_sanitized build-tsan thread '^test_(unit|audio)_audio' 'unit|audio' -R 'Music|Playback|Ring|Thread|Wave'
