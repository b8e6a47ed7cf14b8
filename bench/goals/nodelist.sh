#!/usr/bin/env bash
# The nodelist index against its goals, on generated nodelists of the real
# shape (about 30,000 nodes in 1,000 nets, and ten times that):
#   - building the index, as a whole process, takes at most twice `wc -l`;
#   - applying the nodediff and writing the new list, as a whole process,
#     takes at most three times `cp` of the list;
#   - a lookup by address or by sysop name takes under 1 % of a `grep` of
#     the list.
# Processes are timed in pairs (driver, tool) nine times in turns; the
# median of the pair ratios counts. LC_ALL=C throughout.
#   bench/goals/nodelist.sh [build-dir]   (default: $VARO_BUILD_DIR, else build)
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VARO_BUILD_DIR:-$root/build}}
driver=$build/bench/nodelist_driver
program=$build/bench/bench_nodelist
for built in "$driver" "$program"; do
    [ -x "$built" ] || { echo "nodelist: $built is not built (targets nodelist_driver bench_nodelist)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/varo-goal-nodelist.XXXXXX")
trap 'rm -rf "$work"' EXIT
for scale in 1 10; do
    mkdir -p "$work/$scale"
    "$driver" --generate "$work/$scale" "$scale" >/dev/null
done
"$program" --benchmark_repetitions=5 --benchmark_format=json >"$work/bench.json" 2>/dev/null

python3 - "$driver" "$work" <<'PY'
import json, os, statistics, sys, time
driver, work = sys.argv[1], sys.argv[2]
pairs = 9

def run(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    took = time.perf_counter_ns() - start
    if status != 0:
        raise SystemExit(f"nodelist: {' '.join(argv)} failed")
    return took

def paired(ours, tool, after=lambda: None):
    ratios = []
    for _ in range(pairs):
        mine = run(ours)
        after()
        ratios.append(mine / run(tool))
        after()
    return statistics.median(ratios)

def show(what, value, goal, met):
    print(f"nodelist: {what:<42} {value:>9.4f}   goal {goal:<7} {'met' if met else 'NOT met'}")

runs = json.load(open(os.path.join(work, "bench.json")))["benchmarks"]
def median(name):
    for entry in runs:
        if entry.get("run_name") == name and entry.get("aggregate_name") == "median":
            return entry["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[entry["time_unit"]]
    raise SystemExit(f"nodelist: no median for {name}")

for scale, label in (("1", "30k"), ("10", "300k")):
    folder = os.path.join(work, scale)
    listed = os.path.join(folder, "NODELIST.358")
    diff = os.path.join(folder, "NODEDIFF.365")
    def tidy():
        for name in ("NODELIST.365", "copy"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                os.remove(path)
    ratio = paired([driver, "--index", listed], ["wc", "-l", listed])
    show(f"{label}: index build / wc -l", ratio, "<= 2", ratio <= 2)
    ratio = paired([driver, "--apply", listed, diff], ["cp", listed, os.path.join(folder, "copy")], tidy)
    show(f"{label}: diff apply / cp", ratio, "<= 3", ratio <= 3)
    grep = median(f"BM_Grep/{scale}")
    for name, what in (("BM_AddressLookup", "address lookup"), ("BM_CatchwordLookup", "sysop name lookup")):
        ratio = median(f"{name}/{scale}") / grep
        show(f"{label}: {what} / grep", ratio, "< 0.01", ratio < 0.01)
    ratio = median(f"BM_SysopSearch/{scale}") / grep
    print(f"nodelist: {label + ': sysop substring search / grep':<42} {ratio:>9.4f}   (no goal)")
PY
