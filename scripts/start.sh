#!/usr/bin/env bash
# Installs the packages that are missing, builds the suite, installs it into
# a prefix of its own (`install/` here, or $LYRAFOLD_PREFIX) with
# `cmake --install` (which also registers the installed filter modules and
# writes the device catalogue, see cmake/Install.cmake) and starts the
# installed Lyrafold as the desktop user, on that user's display.
#
# Root is needed only for missing packages (deps.sh asks sudo for them); run
# through sudo, the program runs as the user who called sudo, not as root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
prefix="${LYRAFOLD_PREFIX:-$PWD/install}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRA_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
cmake --build build -j"$(nproc)"
cmake --install build

program="$prefix/bin/Lyrafold"
if [ ! -x "$program" ]; then
  echo "The installation did not make $program." >&2
  exit 1
fi

user="${SUDO_USER:-}"
if [ "$(id -u)" = 0 ] && [ -n "$user" ] && [ "$user" != root ]; then
  userhome="$(getent passwd "$user" | cut -d: -f6)"
  display="${DISPLAY:-}"
  if [ -z "$display" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -S /tmp/.X11-unix/X0 ]; then display=":0"; fi
  xauthority="${XAUTHORITY:-$userhome/.Xauthority}"
  if [ -z "$display" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Lyrafold needs a display: start this from the user's desktop session." >&2
    exit 1
  fi
  environment=(XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/run/user/$(id -u "$user")}")
  [ -n "$display" ] && environment+=(DISPLAY="$display" XAUTHORITY="$xauthority")
  [ -n "${WAYLAND_DISPLAY:-}" ] && environment+=(WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
  exec runuser -u "$user" -- env HOME="$userhome" "${environment[@]}" "$program" "$@"
fi
if [ "$(id -u)" = 0 ]; then
  echo "Note: no desktop user called this through sudo, so Lyrafold runs as root; it needs no root itself." >&2
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Lyrafold needs a display: start this from a desktop session." >&2
  exit 1
fi
exec "$program" "$@"
