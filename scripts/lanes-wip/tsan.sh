#!/usr/bin/env bash
# The streaming tests built with clang's ThreadSanitizer (gcc's misses races through inlined
# memcpy/memset): every test labelled "streaming".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-tsan
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVIDMO_SANITIZE=thread -DVIDMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/lanes/tsan.supp"
cd "$build"
xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" \
  ctest --output-on-failure --timeout 600 -j "$(nproc)" -L streaming
