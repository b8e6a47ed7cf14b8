#!/usr/bin/env bash
# Builds the benchmarks and runs each against its goal: the keyboard-loop
# benchmark, then every bench/goals/*.sh, which time VARO beside the standard
# tools on the same generated files. Each prints its ratios with "met" or
# "NOT met"; the last lines sum them up.
#   scripts/bench.sh [build-dir]   (default: build-bench)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
"$top/scripts/deps.sh" test
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARO_BENCH=ON -DVARO_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
report=$(mktemp)
trap 'rm -f "$report"' EXIT
"$build/bench/bench_keyboard_loop" --benchmark_color=false 2>&1 | tail -n 1 | sed 's/\x1b\[[0-9;]*m//g; s/^/keyboard loop: /' | tee -a "$report"
for goal in "$top"/bench/goals/*.sh; do
    bash "$goal" "$build" 2>&1 | tee -a "$report"
done
echo "---"
echo "goals met: $(grep -v 'NOT met' "$report" | grep -c ' met' || true), not met: $(grep -c 'NOT met' "$report" || true)"
