#!/usr/bin/env bash
# Installs the Debian packages Vidmo needs to build, run and test. Safe to run again:
# packages already there are skipped, and nothing is fetched when all are there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-l10n-tools qt6-tools-dev
  libv4l-dev libturbojpeg0-dev libjpeg62-turbo-dev libyuv-dev libxcb-shm0-dev libx11-xcb-dev libx11-dev libxext-dev libgl-dev
  # run: Mesa's software OpenGL, a font for the Chinese resources, the toolkit's translations
  libgl1-mesa-dri libglx-mesa0 fonts-wqy-microhei qt6-translations-l10n
  # test
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps x11-utils imagemagick ffmpeg v4l-utils
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-x gstreamer1.0-gl
  at-spi2-core dbus-x11 python3-pyatspi xdotool
  # sanitizer and fuzzing lanes
  clang-14 libclang-rt-14-dev valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi
echo "setup: installing ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
