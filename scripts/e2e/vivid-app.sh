#!/usr/bin/env bash
# The whole application against a real capture driver: builds the end-to-end tests here, then runs
# the one that uses the machine's own camera inside a virtual machine whose kernel has the
# virtual "vivid" capture driver, under a virtual X server started in the guest.
# Env: VIVID_VM  the machine runner (default: tools/vivid-vm of the shared folder beside the
#               checkout, else /work/shared/tools/vivid-vm)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build-e2e}
vm=${VIVID_VM:-}
if [ -z "$vm" ]; then
  for candidate in "$root/../shared/tools/vivid-vm" /work/shared/tools/vivid-vm; do
    if [ -x "$candidate" ]; then vm=$candidate; break; fi
  done
fi
[ -x "$vm" ] || { echo "vivid app: no machine runner at $vm (set VIVID_VM)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target test_end_to_end --parallel 6

# The shared /tmp holds no Unix sockets, so the X server listens on its abstract socket only;
# the runtime folder lives on the guest's own /run. Mesa's JIT-compiled rasteriser crashes on the
# emulated processor, so the guest draws with its plain one.
guest='mkdir -p /run/user/0 && chmod 700 /run/user/0 && export XDG_RUNTIME_DIR=/run/user/0 &&
(Xvfb :77 -nolisten tcp -screen 0 1280x1024x24 >/run/xvfb.log 2>&1 &) &&
for i in $(seq 600); do [ -n "$(cat /proc/net/unix | grep X11-unix/X77)" ] && break; sleep 0.1; done;
export DISPLAY=:77 QT_QPA_PLATFORM=xcb GALLIUM_DRIVER=softpipe VIDMO_E2E_REAL_CAMERA=1 VIDMO_BINARY_DIR='"$build"' VIDMO_SOURCE_DIR='"$root"';
tests/test_end_to_end --gtest_color=no --gtest_filter="RealCamera.*"; rc=$?;
[ $rc = 0 ] || cat /run/xvfb.log; exit $rc'
"$vm" -C "$build" "$guest"
