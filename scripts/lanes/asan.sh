#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer (halting on
# the first error), LeakSanitizer included.
# Env: VIDMO_LANE_TESTS  a ctest -R pattern to run only some tests (for local checks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build-asan}
cmake -S "$root" --preset asan -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lanes/lsan.supp:print_suppressions=0
run() {
  "$root/scripts/xvfb.sh" ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
}
# Tests that draw through OpenGL load the GL driver, which is unloaded before the leak check at
# exit, so its leaks can be neither named nor suppressed: those, labelled gl by their folders
# (tests/CMakeLists.txt), run without the leak check (every memory error still stops them); all
# other tests, those of the display folders that draw nothing included, run with it.
with_leaks=(-LE gl)
without_leaks=(-L gl)
if [ -n "${VIDMO_LANE_TESTS:-}" ]; then
  with_leaks+=(-R "$VIDMO_LANE_TESTS")
  without_leaks+=(-R "$VIDMO_LANE_TESTS")
fi
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 run "${with_leaks[@]}" || status=1
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 run "${without_leaks[@]}" || status=1
exit $status
