#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts Lyrafold.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRA_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ -x build/bin/Lyrafold ]; then
  exec build/bin/Lyrafold "$@"
else
  echo "The libraries are built in build/bin; the program Lyrafold is not built yet."
fi
