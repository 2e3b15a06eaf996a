#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#
#   scripts/test.sh              everything, as CI runs it
#   scripts/test.sh CTEST-ARGS   the native build's tests only, the arguments
#                                going to ctest (scripts/test.sh -L unit)
#
# Everything is: the native build and its tests (unit, gl, audio, docs), the
# sanitizers' builds and tests, the fuzzers, the browser build and its checks
# in headless Chromium, the Windows build and its checks under Wine, and the
# release player and its checks (one in a plain Debian 12 root).
# Once the native build is done (the others use its tools), the rest runs in
# lanes side by side (scripts/test/lanes.sh): the builds and the fuzzers,
# which keep every core busy, one after the other in one lane (side by side
# on two cores they cost a third more processor time), at a lower priority,
# and the fuzzers, at the lowest, for a fixed processor time; each check lane starts
# when its build is done, and its checks, which mostly wait on windows,
# sound and servers, run beside the builds. Each step's output goes to
# build-logs/STEP.log; the terminal gets a line as a step starts and ends and
# the end of the log of a step that fails, and the run ends with every
# step's time. Compilers go through ccache, and the Windows libraries built
# from source are kept by version, both outside the clone, so a second run
# compiles almost nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
. scripts/test/lanes.sh

# Window and dialog tests need an X server; everything else ignores it. It
# must not reset when its last client leaves (it refuses connections while
# it does): programs come and go on it all the time.
xvfb() { xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"; }
native_tests() { (cd build && xvfb ctest --output-on-failure -j"$(nproc)" "$@"); }
background() { nice -n 10 "$@"; }

if [ $# -gt 0 ]; then
  scripts/build.sh
  native_tests "$@"
  exit
fi

step native-build scripts/build.sh
export VANTORIX_HOST_BUILT=1

# The builds, one after the other: the fuzzers' first, at the checks'
# priority (it is short, and the fuzzers wait for it), then at a lower
# priority, filling the time the checks leave, the Windows build, whose
# checks take minutes, and the others.
builds() {
  step fuzz-build scripts/fuzz.sh build || true
  step release-build background scripts/build-release.sh || true
  step windows-build background scripts/package-windows.sh || true
  step web-build background scripts/build-web.sh || true
  step tsan-build background scripts/sanitize.sh tsan build || true
  step asan-build background scripts/sanitize.sh asan build || true
}

# The fuzzers fuzz for a fixed amount of processor time each, so they start
# as soon as they are built, at the lowest priority of the run: they take
# the time the checks and the builds leave, and a busy machine makes them
# last longer on the clock, not fuzz less.
fuzzers() {
  if after fuzz-build; then
    step fuzz nice -n 15 scripts/fuzz.sh 60 || true
  fi
}

native() {
  step native-tests native_tests || true
}

# ThreadSanitizer, then AddressSanitizer with UndefinedBehaviorSanitizer.
sanitizers() {
  if after tsan-build; then step tsan-tests scripts/sanitize.sh tsan test || true; fi
  if after asan-build; then step asan-tests scripts/sanitize.sh asan test || true; fi
}

# The browser build: its frames against the native capture, a show packed
# for the web served as a host would, the benchmark page's profile, the live
# page with music of its own, its canvas resized and its context lost, a
# show following the project's own test editor over a WebSocket, and the
# editor's panels over the page.
browser() {
  after web-build || return 0
  step web-frames tests/web/browser_frames.sh build-web/vantorix.html build/vantorix || true
  step web-packed tests/web/packed_page_check.sh build/vantorix || true
  step web-bench tests/web/bench_profile_check.py build-web/vantorix.html || true
  step web-live tests/web/live_show_check.py build-web/vantorix.html || true
  step web-canvas tests/web/page_canvas_check.py build-web/vantorix.html || true
  step web-sync tests/web/sync_check.py build-web/vantorix.html build/tools/vx_project_gen || true
  step web-editor tests/web/editor_check.py build-web/vantorix.html build/vantorix build/tools/vx_project_gen || true
}

# The Windows build's checks under Wine on one Xvfb with one Wine server
# (tests/windows/all.sh).
windows() {
  after windows-build || return 0
  step windows-checks xvfb tests/windows/all.sh build-windows build \
    "$(ls build-windows/package/vantorix-*-win64.zip)" || true
}

# The release player: what it needs from the system, its frames and sound
# against the maker's player's, and the packed shows in a plain Debian 12
# root with only Mesa added (tests/release/).
release() {
  after release-build || return 0
  step release-checks tests/release/release_check.sh build-release/vantorix build/vantorix || true
  step release-root tests/release/minbase_root_check.sh build-release/vantorix build/vantorix || true
}

lane builds
lane release
lane fuzzers
lane native
lane windows
lane sanitizers
lane browser
lanes_wait
