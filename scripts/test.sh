#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#
#   scripts/test.sh              everything, as CI runs it
#   scripts/test.sh CTEST-ARGS   the native build's tests only, the arguments
#                                going to ctest (scripts/test.sh -L unit)
#
# Everything is: the native build and its tests (unit, gl, audio, docs), the
# sanitizers' builds and tests, the fuzzers, the browser build and its checks
# in headless Chromium, and the Windows build and its checks under Wine. Once
# the native build is done (the others use its tools), the rest runs in lanes
# side by side (scripts/test/lanes.sh): each step's output goes to
# build-logs/STEP.log, the terminal gets a line as a step starts and ends
# and the end of the log of a step that fails, and the run ends with every
# step's time. Builds run at a lower priority than the checks, so a check
# that keeps time gets the processor first; the fuzzers keep theirs, as they
# fuzz for a fixed time. Compilers go through ccache, and the Windows
# libraries built from source are kept by version, both outside the clone,
# so a second run compiles almost nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
. scripts/test/lanes.sh

# Window and dialog tests need an X server; everything else ignores it.
xvfb() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }
native_tests() { (cd build && xvfb ctest --output-on-failure -j"$(nproc)" "$@"); }
background() { nice -n 10 "$@"; }

if [ $# -gt 0 ]; then
  scripts/build.sh
  native_tests "$@"
  exit
fi

step native-build scripts/build.sh
export VANTORIX_HOST_BUILT=1

native() {
  step native-tests native_tests
}

# AddressSanitizer with UndefinedBehaviorSanitizer, then ThreadSanitizer.
sanitizers() {
  step asan-build background scripts/sanitize.sh asan build
  step asan-tests scripts/sanitize.sh asan test
  step tsan-build background scripts/sanitize.sh tsan build
  step tsan-tests scripts/sanitize.sh tsan test
}

fuzzers() {
  step fuzz-build background scripts/fuzz.sh build
  step fuzz scripts/fuzz.sh 60
}

# The browser build: its frames against the native capture, a show packed
# for the web served as a host would, the benchmark page's profile, the live
# page with music of its own, and a show following the project's own test
# editor over a WebSocket.
browser() {
  step web-build background scripts/build-web.sh
  step web-frames tests/web/browser_frames.sh build-web/vantorix.html build/vantorix
  step web-packed tests/web/packed_page_check.sh build/vantorix
  step web-bench tests/web/bench_profile_check.py build-web/vantorix.html
  step web-live tests/web/live_show_check.py build-web/vantorix.html
  step web-sync tests/web/sync_check.py build-web/vantorix.html build/tools/vx_project_gen
}

# The Windows build, cross-built and zipped, then every Windows check under
# Wine on one Xvfb with one Wine server (tests/windows/all.sh).
windows() {
  # The longest chain of the run: at the checks' priority, so that its
  # checks, which mostly wait on Wine, run while the builds still compile.
  step windows-build scripts/package-windows.sh
  step windows-checks xvfb tests/windows/all.sh build-windows build \
    "$(ls build-windows/package/vantorix-*-win64.zip)"
}

# The longest lanes first.
lane windows
lane sanitizers
lane native
lane browser
lane fuzzers
lanes_wait
