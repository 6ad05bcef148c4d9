#!/usr/bin/env bash
# Installs the Debian packages Vidmo needs, in two groups:
#   run   what building and running Vidmo need (scripts/run.sh uses this group)
#   test  the run group and what the tests, benchmarks and every lane need (scripts/test.sh);
#         it also fetches the real-driver lane's kernel into the user's cache
# Safe to run again: packages already installed are skipped, and nothing is fetched when all
# are there. Uses sudo when not run as root.
# Usage: setup.sh [run|test] [--dry-run]     (default: test; --dry-run only lists what is missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

group=test
dry_run=0
for argument in "$@"; do
  case "$argument" in
    run|test) group=$argument ;;
    --dry-run) dry_run=1 ;;
    *) echo "usage: setup.sh [run|test] [--dry-run]" >&2; exit 2 ;;
  esac
done

run_packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev
  libv4l-dev libturbojpeg0-dev libjpeg62-turbo-dev libyuv-dev libxcb-shm0-dev libx11-xcb-dev libx11-dev libxext-dev libgl-dev
  # run: Mesa's software OpenGL, a font for the Chinese resources, Qt's own translations
  libgl1-mesa-dri libglx-mesa0 fonts-wqy-microhei qt6-translations-l10n
  # run natively on a Wayland desktop
  qt6-wayland
)
test_packages=(
  # unit tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the display tests run under a virtual X server (xvfb-run needs xauth)
  xvfb xauth
  # peers that send the simulator video, and the whole-path bench script
  ffmpeg gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-x gstreamer1.0-gl
  # the interaction tests: real input, window look-up and screenshots, and the accessibility bus
  # they read the window through
  xdotool x11-utils imagemagick at-spi2-core dbus-x11 python3-pyatspi
  # the Wayland session tests: a headless compositor, its screenshots and keyboard input
  sway grim wtype
  # the window manager the interaction tests run under, as a desktop has one
  openbox
  # the real-device application tests set the driver's controls with v4l2-ctl
  v4l-utils
  # sanitizer, fuzzing and memcheck lanes
  clang-14 libclang-rt-14-dev valgrind
  # the real-driver lane's virtual machine (scripts/lanes/vivid-vm)
  qemu-system-x86 busybox-static kmod cpio
  # the contributor's checks: style of staged lines (scripts/pre-commit) and clang-tidy
  clang-format-14 clang-tidy-14
)

packages=("${run_packages[@]}")
if [ "$group" = test ]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ $dry_run = 1 ]; then
  echo "setup: the $group group would install: ${missing[*]:-nothing}"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package of the $group group is installed"
else
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$group" = test ]; then
  # The lane's kernel comes from the archive as a package file, unpacked into the cache, not
  # installed: apt's lists must know it.
  apt-cache show linux-image-amd64 >/dev/null 2>&1 || $sudo apt-get update -q
  "$root/scripts/lanes/vivid-vm" --prepare
fi
