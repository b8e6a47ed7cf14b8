#!/usr/bin/env bash
# The full scan (F5) against its goal: ten filelists of 1,000,000 lines
# searched for a name that none holds, in at most twice the time of ten
# `grep -c` runs over the same files.
#   bench/goals/filelist_scan.sh [build-dir]   (default: $VARO_BUILD_DIR, else build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VARO_BUILD_DIR:-$root/build}}
program=$build/bench/bench_filelist_scan
[ -x "$program" ] || { echo "filelist_scan: $program is not built (target bench_filelist_scan)"; exit 1; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
# grep at its fastest: the C locale.
LC_ALL=C "$program" --benchmark_repetitions=5 --benchmark_format=json >"$json" 2>/dev/null

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    for run in runs:
        if run.get("run_name") == name and run.get("aggregate_name") == "median":
            return run["real_time"]
    raise SystemExit(f"filelist_scan: no median for {name}")
ratio = median("BM_FullScan") / median("BM_TenGrepCount")
met = ratio <= 2
print(f"filelist_scan: {'full scan of ten lists / ten grep -c':<42} {ratio:>9.4f}   goal {'<= 2':<7} {'met' if met else 'NOT met'}")
PY
