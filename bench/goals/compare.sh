#!/usr/bin/env bash
# The comparison's goals on each pair of $BENCH_WORK (KIND-SIZE.new against
# KIND-SIZE.lst), `varo compare` as a process:
#   <= 0.25 x `cut -c1-12 | sort` of both and `comm -13`
#   <= 0.1 x a hash join in awk (the same job: the file entries of the new
#            list whose base name no old entry has)
#   <= 10 x reading both lists once
#   memory <= 32 B per old file entry + 8 MB
# The report must equal the awk join's, byte for byte (line ends aside).
set -euo pipefail
source "$(dirname "$0")/judge.sh"
here=$(cd "$(dirname "$0")" && pwd)
work=$BENCH_WORK
: >"$work/empty.lst"
empty_kb=$(peak_kb "$VARO_BIN" compare "$work/empty.lst" "$work/empty.lst" --output "$work/empty.out")
for old in "$work"/*.lst; do
    name=$(basename "$old" .lst)
    new=$work/$name.new
    [ -f "$new" ] || continue
    rm -f "$work/differ.txt"
    "$VARO_BIN" compare "$new" "$old" --output "$work/differ.txt" >/dev/null
    LC_ALL=C awk -f "$here/new_files.awk" "$old" "$new" >"$work/join.txt"
    # No new files leave no report: it then reads as empty.
    if cmp -s <([ ! -f "$work/differ.txt" ] || tr -d '\r' <"$work/differ.txt") "$work/join.txt"; then
        echo "compare $name: report equals the awk join ($(wc -l <"$work/join.txt") new files)"
    else
        echo "compare $name: report differs from the awk join: NOT met"
    fi
    rounds=$(mktemp)
    "$BENCH_DRIVE" rounds "${BENCH_ROUNDS:-11}" \
        "$VARO_BIN" compare "$new" "$old" --output "$work/differ.txt" -- \
        sh -c 'cut -c1-12 "$1" | sort >"$3.a"; cut -c1-12 "$2" | sort >"$3.b"; comm -13 "$3.b" "$3.a" >"$3.c"' \
        sh "$new" "$old" "$work/pipe" -- \
        awk -f "$here/new_files.awk" "$old" "$new" -- cat "$new" "$old" >"$rounds"
    judge_rounds "$rounds" "compare $name" "cut|sort|comm" 0.25 10 0 - 1 3
    judge_rounds "$rounds" "compare $name" "awk join" 0.1 10 0 - 2 3
    rm -f "$rounds"
    entries=$(LC_ALL=C awk 'substr($0, 1, 1) ~ /[A-Za-z0-9]/ && substr($0, 13, 1) == " " && index(substr($0, 1, 13), ".") { n++ } END { print n + 0 }' "$old")
    judge_memory "compare memory $name" 32 "$entries" \
        "$(peak_kb "$VARO_BIN" compare "$new" "$old" --output "$work/differ.txt")" "$empty_kb"
done
