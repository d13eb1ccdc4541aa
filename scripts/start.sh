#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts Lyrafold on the
# user's display. Run as root (the packages and the machine-wide filter
# registration need it); the program itself runs as the user who called
# sudo, on that user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRA_TESTS=OFF
cmake --build build -j"$(nproc)"

program="$PWD/build/bin/Lyrafold"
if [ ! -x "$program" ]; then
  echo "The build did not make build/bin/Lyrafold." >&2
  exit 1
fi

# The machine-wide part of the installation: the filter modules registered
# and the device catalogue written, as an installer does.
if [ "$(id -u)" = 0 ]; then
  bash scripts/setup-machine.sh build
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

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Lyrafold needs a display: start this from a desktop session." >&2
  exit 1
fi
exec "$program" "$@"
