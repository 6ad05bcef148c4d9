#!/usr/bin/env bash
# The real-driver lane: builds the device tests and runs the ones that need a capture device
# inside a virtual machine whose kernel has the virtual "vivid" capture driver loaded, so the
# capture filter meets real V4L2 ioctls, mmap buffers, polling and controls, and then the whole
# application, under a virtual X server there, views the device and opens its pages.
# The guest's writes stay in its memory, so the build happens here first (scripts/lanes/vivid-vm
# runs the machine; its header lists what it reads: VIVID_OPTS, VIVID_KVM, VIVID_TIMEOUT, ...).
# Env: VIVID_VM  the machine runner (default: vivid-vm beside this script)
#      VIDMO_JOBS  build jobs (default: every core)
#      VIDMO_BUILD_DIR  the build to use (default: the unit lane's, so nothing is built twice)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VIDMO_BUILD_DIR:-$root/build}
vm=${VIVID_VM:-$root/scripts/lanes/vivid-vm}

cmake -S "$root" --preset unit -B "$build" >/dev/null
cmake --build "$build" --target test_devices test_real_device_app --parallel "${VIDMO_JOBS:-$(nproc)}"

# In the guest /dev/video0 must exist: VIDMO_REQUIRE_DEVICE turns the tests' skip into a failure.
# The application uses the raster renderer there (its own choice in the test), as OpenGL would be
# software-emulated. The unplug test goes after them, on its own: the device is gone after it.
# Last, with the driver unloaded, the application runs while the driver is loaded with two
# devices and the one it views is disconnected (the test loads it from the guest's modules).
run="QT_QPA_PLATFORM=offscreen VIDMO_REQUIRE_DEVICE=1 tests/test_devices --gtest_color=no"
app="QT_QPA_PLATFORM=xcb VIDMO_REQUIRE_DEVICE=1 xvfb-run -a -s '-screen 0 1280x1024x24' tests/test_real_device_app --gtest_color=no"
# One step of the guest's script: runs command, prints its status and time, stops at a failure.
step() { printf '%s\n' "s=\$SECONDS; $2; r=\$?; echo \"vivid lane: $1 exited \$r after \$((SECONDS - s)) s\"; [ \$r = 0 ] || exit \$r"; }
# The settings step reloads the driver with the options the machine booted it with.
reload="VIDMO_VIVID_MODULES=\$VIVID_MODULES VIDMO_VIVID_RELOAD_OPTIONS='$(printf '%s' "${VIVID_OPTS:-n_devs=1,node_types=0x1,num_inputs=1,input_types=0x0}" | tr ',' ' ')'"
start=$SECONDS
rc=0
"$vm" -C "$build" "$(step "capture filter" "$run --gtest_filter='RealDevice*:-RealDeviceSession.Unplugged*'")
$(step "application" "$app")
$(step "settings" "$reload $app --gtest_filter='RealDeviceSettings.*'")
$(step "unplug" "$run --gtest_filter='RealDeviceSession.Unplugged*'")
$(step "hotplug" "rmmod vivid && VIDMO_VIVID_MODULES=\$VIVID_MODULES $app --gtest_filter='RealDeviceHotplug.*'")" || rc=$?
echo "vivid lane: $([ $rc = 0 ] && echo passed || echo "failed ($rc)") in $((SECONDS - start)) s"
exit $rc
