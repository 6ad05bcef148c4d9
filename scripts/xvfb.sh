#!/usr/bin/env bash
# Runs a command on a private virtual X server with GLX, the screen the display tests and the
# render benchmark expect: scripts/xvfb.sh ctest --test-dir build
exec xvfb-run -a -s "-screen 0 1600x1200x24 +extension GLX" "$@"
