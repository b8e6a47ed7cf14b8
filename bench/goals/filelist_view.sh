#!/usr/bin/env bash
# The filelist viewer's goals on a generated 1,000,000-line list (about
# 70 MB, FILES.BBS style), each ratio printed beside its goal:
#   - the load (both passes, keyboard look and percentage): at most 2.5 times
#     two `wc -l` runs, and resident memory raised by at most 8 bytes per line
#     plus 8 MB;
#   - an F2 search for a text only the last line holds: at most 2 times
#     `grep -F -i -c`.
# Every time is the fastest of five runs, so that the shared machine's load
# weighs alike on both sides.
#
#   bench/goals/filelist_view.sh [build directory]   (default: build-bench)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VARO_BENCH_BUILD:-$top/build-bench}}
cmake -S "$top" -B "$build" -DVARO_BENCH=ON >/dev/null
cmake --build "$build" --target bench_filelist -j2 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/varo-goal.XXXXXX")
trap 'rm -rf "$work"' EXIT
list=$work/FILES.BBS
needle=VARO-BENCH-NEEDLE
awk -v lines=1000000 -v needle="$needle" 'BEGIN {
    for (i = 0; i < lines - 1; i++) {
        if (i % 500 == 0) printf "Area %d: Utilities and other useful programs\r\n", i / 500
        else if (i % 7 == 3) printf "%31s| continued: version %d, freeware for everyone\r\n", "", i % 97
        else if (i % 211 == 0) printf "\r\n"
        else printf "FILE%04d.ZIP %8d  03-14-95  A file of some other system, number %d\r\n", i % 10000, (i % 9973) * 97, i
    }
    printf "LAST.ZIP  1  03-14-95  The only line with %s\r\n", needle
}' >"$list"

# The fastest of five runs of a command, in milliseconds.
fastest() {
    local best="" start end ms
    for _ in 1 2 3 4 5; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.2f", us / 1000 }'
}
two_wc() { wc -l "$list" >/dev/null && wc -l "$list"; }

cat "$list" >/dev/null  # every side reads the list from the cache
wc_ms=$(fastest two_wc)
grep_ms=$(fastest grep -F -i -c "$needle" "$list")
report=$(VARO_BENCH_LIST=$list "$build/bench/bench_filelist")
value() { awk -v key="$1" '$1 == key { print $2 }' <<<"$report"; }
load_ms=$(value load_ms)
search_ms=$(value search_ms)
peak=$(value load_peak_bytes)
lines=$(value lines)

verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "met" : "NOT met") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load_ratio=$(ratio "$load_ms" "$wc_ms")
search_ratio=$(ratio "$search_ms" "$grep_ms")
memory_ratio=$(awk -v p="$peak" -v n="$lines" 'BEGIN { printf "%.2f", p / (8 * n + 8 * 1024 * 1024) }')
echo "filelist load: ${load_ms} ms, two wc -l: ${wc_ms} ms, ratio ${load_ratio} (goal at most 2.5): $(verdict "$load_ratio" 2.5)"
echo "filelist load memory: $(awk -v p="$peak" 'BEGIN { printf "%.1f", p / 1048576 }') MB for ${lines} lines, ratio ${memory_ratio} to 8 bytes a line plus 8 MB (goal at most 1.0): $(verdict "$memory_ratio" 1.0)"
echo "F2 search: ${search_ms} ms, grep -F -i -c: ${grep_ms} ms, ratio ${search_ratio} (goal at most 2.0): $(verdict "$search_ratio" 2.0)"
