#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build-fuzz/ and
# runs each (or only the targets named after the seconds) for the given number
# of seconds (default 60) on a copy of its seed
# corpus under fuzz/corpus/<target>/, printing runs, execs/s and crashes per
# target. A crash input is kept in build-fuzz/crashes/<target>/; turn it into
# a regression test. Exit code 1 when any target crashed or did not build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${VARO_FUZZ_BUILD:-$top/build-fuzz}
jobs=${VARO_FUZZ_JOBS:-$(nproc)}

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DVARO_FUZZ=ON -DVARO_TESTS=OFF \
    -DVARO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$top"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
    { tail -30 "$build/build.log"; echo "the fuzz targets do not build"; exit 1; }

printf '%-22s %10s %10s %8s\n' target runs execs/s crashes
failed=0
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    rm -rf "$crashes"  # what earlier runs found was reported then
    mkdir -p "$corpus" "$crashes"
    [ -d "$top/fuzz/corpus/$target" ] && cp -n "$top/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
    log="$build/$target.log"
    status=0
    (cd "$crashes" && "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1) || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    found=$(find "$crashes" -type f | wc -l)
    printf '%-22s %10s %10s %8s\n' "$target" "${runs:-?}" "${speed:-?}" "$found"
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        failed=1
        echo "  $target failed (exit $status); its log: $log"
        grep -m3 -E "ERROR|runtime error|deadly signal" "$log" | sed 's/^/  /' || true
        find "$crashes" -type f | sed 's/^/  input: /'
    fi
done
exit "$failed"
