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
# The numbers of the tests whose names match a pattern.
numbers() { ctest --test-dir "$build" -N -R "$1" | sed -n 's/^ *Test *#\([0-9]*\):.*/\1/p' | sort; }
# Tests that draw through OpenGL load the GL driver, which is unloaded before the leak check at
# exit, so its leaks can be neither named nor suppressed: those run without the leak check (every
# memory error still stops them); all other tests, those of the display folders that draw nothing
# included, run with it. A new test that draws through OpenGL joins this list.
gl='^(All/RendererPixels|RendererControls|RendererInGraph|Renderers/LiveViewDisplayTest|EndToEnd|RenderersAndSources/Plays|Renderers/MjpegCamera|Renderers/OddWidthPairs)\.'
with_leaks=(-E "$gl")
without_leaks=(-R "$gl")
if [ -n "${VIDMO_LANE_TESTS:-}" ]; then
  with_leaks=(-R "$VIDMO_LANE_TESTS" -E "$gl")
  # ctest keeps only the last -R, so the tests both patterns match are given by number.
  both=$(comm -12 <(numbers "$VIDMO_LANE_TESTS") <(numbers "$gl") | paste -sd,)
  without_leaks=()
  [ -z "$both" ] || without_leaks=(-I "0,0,0,$both")
fi
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 run "${with_leaks[@]}" || status=1
if [ ${#without_leaks[@]} -gt 0 ]; then
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 run "${without_leaks[@]}" || status=1
fi
exit $status
