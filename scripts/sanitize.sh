#!/usr/bin/env bash
# Builds the unit and audio tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of the music thread and the sound
# devices with ThreadSanitizer, and runs them; every finding fails.
# The OpenGL tests are left out: llvmpipe under a sanitizer is too slow to be
# worth it, and their code paths are covered by the plain run.
# Usage: scripts/sanitize.sh [asan|tsan|all [build|test|all]]
#   (both sanitizers by default, each built and then run; the test run builds
#   at a lower priority and runs the tests at the normal one)
set -euo pipefail
cd "$(dirname "$0")/.."

# Test executables of the given labels, as the build names them.
test_targets() {  # build dir, label regex
  cmake --build "$1" --target help | sed -n 's/^\.\.\. \(test_[a-z_]*\).*/\1/p' | grep -E "^test_($2)_" | tr '\n' ' '
}

# Only some test executables are built in these directories. ctest still lists
# the others, as <name>_NOT_BUILT tests without a label, so the label filter
# leaves them out; -E names them too, in case. The shader checks (glslang, on
# files, no code of ours) need the assembled shaders and are not rerun.
# With clang, whose sanitizers these are first: it builds this tree with them
# in less than half of g++'s time.
configure() {  # build dir, sanitizers
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_SANITIZE="$2" -DVANTORIX_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
}

run_sanitized() {  # build dir, sanitizers, test labels, other targets
  local dir=$1 sanitizers=$2 labels=$3 targets=$4
  if [ "$part" != test ]; then
    configure "$dir" "$sanitizers"
    [ -z "$labels" ] || targets="$(test_targets "$dir" "$labels") $targets"
    # shellcheck disable=SC2086
    cmake --build "$dir" -j"$(nproc)" --target $targets
  fi
  if [ "$part" != build ]; then
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)" -L 'unit|audio' -E 'NOT_BUILT|^glslang\.')
  fi
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:disable_coredump=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

want=${1:-all}
part=${2:-all}
# Build directories: build-asan and build-tsan, or under another prefix.
prefix=${VANTORIX_SANITIZE_PREFIX:-build}
start=$SECONDS

if [ "$want" = all ] || [ "$want" = asan ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit and audio tests"
  # The unit tests also run the vantorix binary and load the default music.
  run_sanitized "$prefix-asan" address,undefined 'unit|audio' "vantorix vx_music"
fi

if [ "$want" = all ] || [ "$want" = tsan ]; then
  echo "== ThreadSanitizer: music thread and sound device tests"
  run_sanitized "$prefix-tsan" thread "" "test_unit_audio test_audio_audio test_unit_platform test_audio_platform vx_music"
fi
echo "sanitize: done in $((SECONDS - start)) s"
