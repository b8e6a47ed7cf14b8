#!/usr/bin/env bash
# The user-list index against its goals: a name lookup reads no more than the
# run of its initial letter and takes under 1 % of a scan of the whole list;
# rebuilding the index takes at most 1.5 times a `wc -l` of the list.
#   bench/goals/userlist.sh [build-dir]   (default: $VARO_BUILD_DIR, else build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VARO_BUILD_DIR:-$root/build}}
program=$build/bench/bench_userlist
[ -x "$program" ] || { echo "userlist: $program is not built (target bench_userlist)"; exit 1; }

json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$program" --benchmark_repetitions=5 --benchmark_format=json >"$json" 2>/dev/null

python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name, field="real_time"):
    for run in runs:
        if run.get("run_name") == name and run.get("aggregate_name") == "median":
            return run[field]
    raise SystemExit(f"userlist: no median for {name}")
def show(what, value, goal, met):
    print(f"userlist: {what:<42} {value:>9.4f}   goal {goal:<7} {'met' if met else 'NOT met'}")
read = median("BM_NameLookup", "bytes_read") / median("BM_NameLookup", "run_bytes")
show("lookup bytes read / run of its letter", read, "<= 1", read <= 1)
lookup = median("BM_NameLookup") / median("BM_WholeListScan")
show("lookup time / whole-list scan", lookup, "< 0.01", lookup < 0.01)
rebuild = median("BM_IndexRebuild") / median("BM_WcLines")
show("index rebuild / wc -l", rebuild, "<= 1.5", rebuild <= 1.5)
PY
