#!/usr/bin/env bash
# The user list's goals on FIDOUSER.LST of 1M and 4M lines (sorted by name,
# the address 2:4321/17 on the last line), both sides processes:
#   `varo request 2:4321/17 FILE` without --to (its sysop from the list)
#                                  <= 1.0 x `grep -E` finding the same line
#   index rebuild                  <= 1.5 x `wc -l`
set -euo pipefail
source "$(dirname "$0")/judge.sh"
for size in $BENCH_SIZES; do
    dir=$BENCH_WORK/users-$size
    mkdir -p "$dir/netmail"
    "$BENCH_DRIVE" userlist "$(lines_of "$size")" "$dir"
    "$BENCH_DRIVE" settings "$dir/VARO.SYS" "$dir" "$dir/netmail"
    export VARO_SYS=$dir/VARO.SYS
    "$BENCH_DRIVE" index "$VARO_SYS"
    BENCH_PEER="grep -E" judge "address lookup $size" 1.0 - 0 - 1 2 -- \
        "$VARO_BIN" request 2:4321/17 FILE.ZIP -- \
        grep -E ' 2:4321/17(\.0)?.?$' "$dir/FIDOUSER.LST" -- cat "$dir/FIDOUSER.LST"
    grep -q 'Last Zzyzx' "$(ls -t "$dir"/netmail/*.msg | head -n 1)" ||
        echo "address lookup $size: the request is not to the list's sysop: NOT met"
    BENCH_PEER="wc -l" judge "index rebuild $size" 1.5 - 0 - 1 2 -- \
        "$BENCH_DRIVE" index "$VARO_SYS" -- wc -l "$dir/FIDOUSER.LST" -- cat "$dir/FIDOUSER.LST"
    unset VARO_SYS
    rm -rf "$dir"
done
