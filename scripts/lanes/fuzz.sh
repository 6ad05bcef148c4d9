#!/usr/bin/env bash
# The libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer), each run for a
# bounded time from its committed seed corpus; new inputs go to a scratch folder, not the repo.
# Env: VIDMO_FUZZ_SECONDS  time per target (default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build-fuzz}
seconds=${VIDMO_FUZZ_SECONDS:-20}
targets=$(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')

cmake -S "$root" --preset fuzz -B "$build" >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lanes/lsan.supp:print_suppressions=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in $targets; do
  mkdir -p "$scratch/$target" "$build/findings"
  # A finding's input is kept in the build folder, never in the source tree.
  if "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$target-" \
       "$scratch/$target" "$root/tests/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1; then
    echo "$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "$target: FINDING"
    tail -n 60 "$scratch/$target.log"
    status=1
  fi
done
exit $status
