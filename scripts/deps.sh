#!/usr/bin/env bash
# Installs the Debian packages the suite builds, runs and tests with.
# Sourced or run by start.sh and test.sh; safe to run again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libwxgtk3.2-dev libgtk-3-dev libx11-dev libxfixes-dev libxtst-dev
  libcurl4-openssl-dev libssl-dev libudev-dev libasound2-dev libsecret-1-dev
  libdvdnav-dev libdvdread-dev libcdio-dev libcdio-paranoia-dev dvdauthor
  libmp3lame-dev libjpeg-dev libgif-dev libpng-dev libfreetype-dev libpugixml-dev libxml2-dev libyuv-dev
  ffmpeg
  librsvg2-bin desktop-file-utils appstream man-db
  xvfb xauth fonts-dejavu-core python3-pyftpdlib python3-openssl openssl
  xdotool x11-utils imagemagick openbox dbus dbus-x11 at-spi2-core python3-pyatspi python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
