#!/usr/bin/env bash
# Sets up, builds and runs every test lane. Prints each lane's result; exits non-zero when
# any lane fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" test || exit 1

jobs=$(nproc)
results=()
status=0

lane() {
  local name=$1; shift
  local started=$SECONDS
  echo "=== lane $name"
  if "$@"; then
    results+=("$name: passed ($((SECONDS - started)) s)")
  else
    results+=("$name: FAILED ($((SECONDS - started)) s)")
    status=1
  fi
}

unit_tests() {
  cmake -S "$root" --preset unit >/dev/null && cmake --build "$root/build" --parallel "$jobs" || return 1
  "$root/scripts/xvfb.sh" ctest --test-dir "$root/build" --output-on-failure --no-tests=error --timeout 300 -j "$jobs"
}

lane unit unit_tests
for extra in "$root"/scripts/lanes/*.sh; do
  [ -e "$extra" ] || continue
  lane "$(basename "$extra" .sh)" bash "$extra"
done

echo "=== lane results"
printf '%s\n' "${results[@]}"
exit $status
