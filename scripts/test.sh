#!/usr/bin/env bash
# Installs what is needed, builds VARO twice (plain, and with ASan+UBSan),
# runs every test in both builds, then a short smoke of the fuzz targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test
"$top/scripts/check_layers.sh"
jobs=$(nproc)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARO_TESTS=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
ctest --test-dir "$top/build" --output-on-failure -j"$jobs"
cmake -S "$top" -B "$top/build-asan" -DVARO_SANITIZE=ON -DVARO_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs"
# A short run of every fuzz target: one that no longer builds or crashes at
# once fails here.
"$top/scripts/fuzz.sh" "${VARO_FUZZ_SMOKE_SECONDS:-5}"
