#!/usr/bin/env bash
# Builds VARO and the bench driver and runs every goal of bench/goals/ on
# generated lists of 1M and 4M lines of two kinds: "generated" (long uniform
# lines) and "real" (shaped like real lists). Every ratio sets whole
# processes side by side, run in turns, LC_ALL=C, from a warm cache, the
# median of BENCH_ROUNDS rounds (default 11); beside it stands the time of
# plainly reading the same bytes (`cat`), the limit no reader beats. Each
# line ends in "met" or "NOT met"; the last line sums them up.
#   scripts/bench.sh [build-dir]     (default: build-bench)
#   BENCH_SIZES="1M" BENCH_ROUNDS=5 scripts/bench.sh    a quicker look
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
"$top/scripts/deps.sh" test
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARO_BENCH=ON -DVARO_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target varo bench_drive nodelist_driver bench_nodelist >/dev/null
export BENCH_DRIVE=$build/bench/bench_drive VARO_BIN=$build/varo
export BENCH_SIZES=${BENCH_SIZES:-1M 4M}
BENCH_WORK=$(mktemp -d "${TMPDIR:-/tmp}/varo-bench.XXXXXX")
export BENCH_WORK
report=$(mktemp)
trap 'rm -rf "$BENCH_WORK" "$report"' EXIT
source "$top/bench/goals/judge.sh"

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$report"
for kind in generated real; do
    for size in $BENCH_SIZES; do
        lines=$(lines_of "$size")
        "$BENCH_DRIVE" list "$kind" "$lines" "$BENCH_WORK/$kind-$size.lst"
        "$BENCH_DRIVE" list "$kind" "$lines" "$BENCH_WORK/$kind-$size.new" $((lines / 10))
    done
done
for goal in filelist compare userlist; do
    bash "$top/bench/goals/$goal.sh" 2>&1 | tee -a "$report"
done
bash "$top/bench/goals/nodelist.sh" "$build" 2>&1 | tee -a "$report"
echo "---"
echo "goals met: $(grep -v 'NOT met' "$report" | grep -c ' met$\| met  (' || true), not met: $(grep -c 'NOT met' "$report" || true)"
