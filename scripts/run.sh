#!/usr/bin/env bash
# Sets up, builds and starts Vidmo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
Vidmo is built, but there is no graphical display to show its window on
(neither DISPLAY nor WAYLAND_DISPLAY is set).
Run it from a desktop session:   $root/build/app/vidmo
or in a virtual X server:         xvfb-run -a $root/build/app/vidmo   (xvfb-run: package xvfb)
MSG
  exit 1
fi
exec "$root/build/app/vidmo" "$@"
