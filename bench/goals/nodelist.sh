#!/usr/bin/env bash
# The nodelist index against its goals, on generated nodelists of the real
# shape (about 30,000 nodes in 1,000 nets, and ten times that):
#   - building the index, as a whole process, takes at most twice `wc -l`;
#   - applying the nodediff and writing the new list, as a whole process,
#     takes at most three times `cp` of the list;
#   - a lookup by address or by sysop name takes under 1 % of a `grep` of
#     the list (the first name lookup, which orders the names, is shown
#     apart).
# Beside each ratio: the medians of both sides, and a plain `cat` of the list.
# Processes are timed in pairs (driver, tool), BENCH_ROUNDS times (default
# 11) in turns; the median of the pair ratios counts. LC_ALL=C throughout.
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
pairs = int(os.environ.get("BENCH_ROUNDS", "11"))

def run(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    took = time.perf_counter_ns() - start
    if status != 0:
        raise SystemExit(f"nodelist: {' '.join(argv)} failed")
    return took

# The median ratio of the pairs, and the medians of each side in ms.
def paired(ours, tool, after=lambda: None):
    ratios, mine, theirs = [], [], []
    for _ in range(pairs):
        mine.append(run(ours))
        after()
        theirs.append(run(tool))
        after()
        ratios.append(mine[-1] / theirs[-1])
    return statistics.median(ratios), statistics.median(mine) / 1e6, statistics.median(theirs) / 1e6

def show(what, value, goal, met, times=""):
    print(f"nodelist: {what:<42} {value:>9.4f}   goal {goal:<7} {'met' if met else 'NOT met'}  {times}")

# A plain read of the same bytes, as a whole process: the floor of any reader.
def readTime(path):
    return statistics.median(run(["cat", path]) for _ in range(pairs)) / 1e6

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
    read = readTime(listed)
    ratio, mine, theirs = paired([driver, "--index", listed], ["wc", "-l", listed])
    show(f"{label}: index build / wc -l", ratio, "<= 2", ratio <= 2,
         f"({mine:.1f} ms / {theirs:.1f} ms; cat {read:.1f} ms)")
    ratio, mine, theirs = paired([driver, "--apply", listed, diff], ["cp", listed, os.path.join(folder, "copy")], tidy)
    show(f"{label}: diff apply / cp", ratio, "<= 3", ratio <= 3,
         f"({mine:.1f} ms / {theirs:.1f} ms; cat {read:.1f} ms)")
    grep = median(f"BM_Grep/{scale}")
    for name, what in (("BM_AddressLookup", "address lookup"), ("BM_CatchwordLookup", "sysop name lookup")):
        ratio = median(f"{name}/{scale}") / grep
        show(f"{label}: {what} / grep", ratio, "< 0.01", ratio < 0.01,
             f"({median(f'{name}/{scale}') * 1e6:.2f} us / {grep * 1e3:.2f} ms)")
    first = median(f"BM_FirstNameLookup/{scale}")
    print(f"nodelist: {label + ': first name lookup (orders the names)':<42} {first * 1e3:>9.2f} ms (no goal)")
    ratio = median(f"BM_SysopSearch/{scale}") / grep
    print(f"nodelist: {label + ': sysop substring search / grep':<42} {ratio:>9.4f}   (no goal)")
PY
