#!/usr/bin/env bash
# The viewer's goals on each list of $BENCH_WORK (KIND-SIZE.lst, see
# scripts/bench.sh), VARO run as `bench_drive` processes on the headless screen:
#   load, both steps, to the first page   <= 1.0 x two `wc -l`,  <= 3 x one read
#   F2 search for absent text             <= 0.7 x `grep -F -i -c`, <= 2 x one read
#                                         (the search: a load-and-search process
#                                         less a load process of the same round)
#   ten-list scan (F5) for an absent name <= 0.5 x ten `grep -c '^NAME[. ]'`,
#                                         <= 1.5 x reading the ten lists once
#   memory of the load                    <= 8 B per line + 8 MB
set -euo pipefail
source "$(dirname "$0")/judge.sh"
needle=VARO-BENCH-ABSENT
: >"$BENCH_WORK/empty.lst"
empty_kb=$(peak_kb "$BENCH_DRIVE" load "$BENCH_WORK/empty.lst")
for list in "$BENCH_WORK"/*.lst; do
    name=$(basename "$list" .lst)
    [ "$name" = empty ] && continue
    lines=$("$BENCH_DRIVE" load "$list")
    BENCH_PEER="2 x wc -l" judge "load $name" 1.0 3 0 - 1,2 3 -- \
        "$BENCH_DRIVE" load "$list" -- wc -l "$list" -- wc -l "$list" -- cat "$list"
    [ "$("$BENCH_DRIVE" search "$list" "$needle")" = -1 ] || echo "search $name: found what is absent: NOT met"
    BENCH_PEER="grep -F -i -c" judge "F2 search $name" 0.7 2 1 0 2 3 -- \
        "$BENCH_DRIVE" load "$list" -- "$BENCH_DRIVE" search "$list" "$needle" -- \
        grep -F -i -c "$needle" "$list" -- cat "$list"
    links=()
    for i in 0 1 2 3 4 5 6 7 8 9; do
        ln -f "$list" "$BENCH_WORK/scan$i.lst.link"
        links+=("$BENCH_WORK/scan$i.lst.link")
    done
    greps=()
    for link in "${links[@]}"; do greps+=(-- grep -c '^ABSENT[. ]' "$link"); done
    BENCH_PEER="10 x grep -c" judge "F5 scan $name" 0.5 1.5 0 - 1,2,3,4,5,6,7,8,9,10 11 -- \
        "$BENCH_DRIVE" scan ABSENT.ZIP "${links[@]}" "${greps[@]}" -- cat "${links[@]}"
    rm -f "${links[@]}"
    judge_memory "load memory $name" 8 "$lines" "$(peak_kb "$BENCH_DRIVE" load "$list")" "$empty_kb"
done
