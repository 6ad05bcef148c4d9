#!/usr/bin/env bash
# A shorter soak under valgrind's memcheck: any memory error, or a definite or indirect leak, fails.
# Uses the unit lane's release build when it exists. Env: VIDMO_VALGRIND_FRAMES (default 400)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build}
cmake -S "$root" --preset release -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target test_soak
export QT_QPA_PLATFORM=offscreen
export VIDMO_SOAK_FRAMES=${VIDMO_VALGRIND_FRAMES:-400}
valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --suppressions="$root/scripts/lanes/valgrind.supp" \
  "$build/tests/test_soak" --gtest_color=no
