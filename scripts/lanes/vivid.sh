#!/usr/bin/env bash
# The real-driver lane: builds the device tests and runs the ones that need a capture device
# inside a virtual machine whose kernel has the virtual "vivid" capture driver loaded, so the
# capture filter meets real V4L2 ioctls, mmap buffers, polling and controls.
# The guest sees this machine read-only (and /tmp read-write), so the build happens here first.
# Env: VIVID_VM  the machine runner (default: tools/vivid-vm of the shared folder beside the
#               checkout, else /work/shared/tools/vivid-vm)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build-vivid}
vm=${VIVID_VM:-}
if [ -z "$vm" ]; then
  for candidate in "$root/../shared/tools/vivid-vm" /work/shared/tools/vivid-vm; do
    if [ -x "$candidate" ]; then vm=$candidate; break; fi
  done
fi
[ -x "$vm" ] || { echo "vivid lane: no machine runner at $vm (set VIVID_VM)" >&2; exit 2; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDMO_WERROR=ON -DVIDMO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target test_devices --parallel "$(nproc)"

# In the guest /dev/video0 must exist: VIDMO_REQUIRE_DEVICE turns the tests' skip into a failure.
# The unplug test goes last, on its own: the device is gone after it.
run="QT_QPA_PLATFORM=offscreen VIDMO_REQUIRE_DEVICE=1 tests/test_devices --gtest_color=no"
"$vm" -C "$build" "$run --gtest_filter='RealDevice*:-RealDeviceSession.Unplugged*' && $run --gtest_filter='RealDeviceSession.Unplugged*'"
