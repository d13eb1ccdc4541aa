#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# once as a normal build, once under AddressSanitizer, then the fuzz targets briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRA_WERROR=ON -DLYRA_BENCH=ON
cmake --build build-test -j"$jobs"
# Window tests need a display: one virtual display for the whole run when
# there is none (a window test started alone brings its own Xvfb).
with_display=()
if [ -z "${DISPLAY:-}" ]; then with_display=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp"); fi
"${with_display[@]}" ctest --test-dir build-test -j"$jobs" --output-on-failure --timeout 300

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLYRA_WERROR=ON -DLYRA_SANITIZE=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" "${with_display[@]}" ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600

if [ -f fuzz/CMakeLists.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLYRA_FUZZ=ON -DLYRA_TESTS=OFF
  cmake --build build-fuzz -j"$jobs"
  bash fuzz/run.sh build-fuzz
fi
echo "All tests passed."
