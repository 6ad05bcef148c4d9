#!/usr/bin/env bash
# Configures and builds Vidmo in build/ (Release). Extra arguments go to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build}
cmake -S "$root" --preset release -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
