#!/usr/bin/env bash
# The streaming tests built with clang's ThreadSanitizer (gcc's misses races through inlined
# memcpy/memset): every test labelled "streaming". The build also checks the lock annotations.
# Env: VIDMO_LANE_TESTS  a ctest -R pattern to run only some tests (for local checks)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build-tsan}
cmake -S "$root" --preset tsan -B "$build" >/dev/null
# Only what the streaming tests need: their executables and the feeding tools they start.
cmake --build "$build" --parallel "$(nproc)" --target test_base test_graph test_filters test_devices test_render \
  test_render_display test_simulator test_faults test_liveview vidmo-rawgen vidmo-udpsend
# Qt and the libraries under it are not instrumented: what they do on their own threads (D-Bus,
# X event queue, GL driver) is left out; our code's accesses are all checked.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/lanes/tsan.supp"
cd "$build"
"$root/scripts/xvfb.sh" \
  ctest --output-on-failure --timeout 600 -j "$(nproc)" ${VIDMO_LANE_TESTS:+-R "$VIDMO_LANE_TESTS"} -L streaming
