#!/usr/bin/env bash
# Goal of the filelist comparison: the whole comparison (sort of the old
# list, report of the new files, differ.txt) of two lists of 200,000 entries
# each runs faster than `cut -c1-12 | sort` of both lists and `comm -13`, and
# its peak memory stays within 64 bytes per entry plus 8 MB.
#
#   bench/goals/compare.sh [build directory]      (default: build)
#
# Both run five times in turns on the same files; the fastest run of each counts.
set -euo pipefail

build=${1:-build}
program=$build/bench/bench_compare
[ -x "$program" ] || { echo "compare: $program is not built (cmake --build $build --target bench_compare)"; exit 1; }
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

entries=200000
runs=5
work=$(mktemp -d "${TMPDIR:-/tmp}/varo-goal-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$program" --generate "$work"

now_ns() { date +%s%N; }

best_varo=""
best_pipe=""
for _ in $(seq $runs); do
    start=$(now_ns)
    "$program" --once new.lst old.lst >/dev/null
    took=$(( $(now_ns) - start ))
    [ -z "$best_varo" ] || [ "$took" -lt "$best_varo" ] && best_varo=$took

    start=$(now_ns)
    LC_ALL=C bash -c 'cut -c1-12 new.lst | sort > new.sorted
                      cut -c1-12 old.lst | sort > old.sorted
                      comm -13 old.sorted new.sorted > comm.out'
    took=$(( $(now_ns) - start ))
    [ -z "$best_pipe" ] || [ "$took" -lt "$best_pipe" ] && best_pipe=$took
done

peak_kb=$(/usr/bin/time -f %M "$program" --once new.lst old.lst 2>&1 >/dev/null | tail -1)
limit_kb=$(( (64 * entries + 8 * 1024 * 1024) / 1024 ))

verdict() { if [ "$1" = 1 ]; then echo met; else echo "NOT met"; fi; }
speed_met=$(awk -v p="$best_pipe" -v v="$best_varo" 'BEGIN { print (p > v) ? 1 : 0 }')
memory_met=$(( peak_kb <= limit_kb ? 1 : 0 ))

awk -v p="$best_pipe" -v v="$best_varo" -v m="$(verdict "$speed_met")" 'BEGIN {
    printf "compare: speed    %.2f times the pipeline (varo %.0f ms, cut|sort|comm %.0f ms), goal > 1: %s\n",
           p / v, v / 1e6, p / 1e6, m }'
awk -v k="$peak_kb" -v l="$limit_kb" -v e="$entries" -v m="$(verdict "$memory_met")" 'BEGIN {
    printf "compare: memory   %.2f of the limit (peak %d KB, limit %d KB = 64 B x %d entries + 8 MB): %s\n",
           k / l, k, l, e, m }'
