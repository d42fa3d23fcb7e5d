#!/usr/bin/env bash
# Installs what building, testing and running need, from Debian packages only.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config lld
  # base library
  libssl-dev zlib1g-dev libpng-dev nlohmann-json3-dev
  # rendering and windows
  libsdl2-dev libx11-dev libglew-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # the program's end-to-end run: keys sent to it, the screen read back, and
  # the X server's core fonts, with which SDL draws its own box (it tries
  # zenity only when that box cannot be shown)
  xdotool imagemagick x11-utils xfonts-base
  # window managers people run, which the end-to-end tests start; xfwm4
  # reads its settings over a session bus that the tests start (dbus)
  openbox i3-wm xfwm4 metacity dbus
  # the fuzz targets (libFuzzer)
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--run" ]; then
  # the open-file dialog's chooser; the log file opened with the desktop's program
  packages+=(zenity xdg-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
