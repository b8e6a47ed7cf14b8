# Shared by the goal scripts (sourced): times commands as whole processes in
# turns and prints a goal's line with its ratio, its read limit and "met" or
# "NOT met".
#
#   BENCH_PEER=NAME judge WHAT GOAL LIMIT VARO MINUS PEER READ -- CMD0 -- CMD1 ...
#
# VARO, MINUS, PEER and READ are comma-separated numbers of the commands
# given after them (MINUS may be "-"): VARO's time in a round is the sum of
# its commands less the sum of MINUS's (the load a search needs first), the
# peer's the sum of its commands (two wc -l, ten grep -c), the read limit's
# the sum of its reads. Each round runs every command once, in turns; the
# ratios are the medians over the rounds. GOAL bounds VARO / peer, LIMIT
# bounds VARO / read ("-": none). When the rounds spread by more than a quarter, the
# line says the machine was too noisy to judge.
judge() {
    local what=$1 goal=$2 limit=$3 varo=$4 minus=$5 peer=$6 read=$7 rounds
    shift 7
    [ "$1" = "--" ] && shift
    rounds=$(mktemp)
    "$BENCH_DRIVE" rounds "${BENCH_ROUNDS:-11}" "$@" >"$rounds"
    judge_rounds "$rounds" "$what" "${BENCH_PEER:-peer}" "$goal" "$limit" "$varo" "$minus" "$peer" "$read"
    rm -f "$rounds"
}

# The same for rounds already run (the output of `bench_drive rounds`), so
# that one set of rounds serves two peers.
judge_rounds() {
    awk -v what="$2" -v peerName="$3" -v goal="$4" -v limit="$5" -v varo="$6" -v minus="$7" \
        -v peer="$8" -v rd="$9" '
        function total(list, t,    n, parts, i, s) {
            if (list == "-") return 0
            n = split(list, parts, ",")
            for (i = 1; i <= n; i++) s += t[parts[i]]
            return s
        }
        function sorted(a, n,    i, j, x) {
            for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
        }
        function median(a, n) { sorted(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
        function quartile(a, n, q) { return a[int((n - 1) * q) + 1] }
        {
            delete t
            for (i = 1; i <= NF; i++) { split($i, kv, "="); t[kv[1]] = kv[2] + 0; if (kv[2] + 0 < 0) failed = 1 }
            r++
            v[r] = total(varo, t) - total(minus, t); p[r] = total(peer, t); l[r] = total(rd, t)
            ratio[r] = v[r] / p[r]; toRead[r] = v[r] / l[r]
        }
        END {
            if (failed || r == 0) { printf "%-30s a command failed: NOT met\n", what; exit }
            mr = median(ratio, r); spread = (quartile(ratio, r, 0.75) - quartile(ratio, r, 0.25)) / mr
            ml = median(toRead, r); mv = median(v, r); mp = median(p, r); mread = median(l, r)
            verdict = (mr <= goal && (limit == "-" || ml <= limit)) ? "met" : "NOT met"
            printf "%-30s varo %7.1f ms  %-14s %7.1f ms  ratio %5.2f (<= %s)  read %7.1f ms  x%5.2f (<= %s)  %s", \
                   what, mv, peerName, mp, mr, goal, mread, ml, limit, verdict
            if (spread > 0.25) printf "  (too noisy to judge: rounds spread %.0f%%)", spread * 100
            else printf "  (spread %.0f%%)", spread * 100
            printf "\n"
        }' "$1"
}

# The resident peak of a command in kilobytes.
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# A memory goal: the peak less the same command's peak on empty input,
# against BYTES per COUNT plus 8 MB.
judge_memory() {
    local what=$1 bytes=$2 count=$3 peak=$4 base=$5
    awk -v what="$what" -v b="$bytes" -v n="$count" -v peak="$peak" -v base="$base" 'BEGIN {
        used = (peak - base) * 1024; allowed = b * n + 8 * 1048576
        printf "%-34s %.1f MB over the empty run, limit %.1f MB (%d B x %d + 8 MB)  ratio %5.2f (goal <= 1)  %s\n",
               what, used / 1048576, allowed / 1048576, b, n, used / allowed, used <= allowed ? "met" : "NOT met" }'
}

# 1M -> 1000000, 4M -> 4000000.
lines_of() { echo $(( ${1%M} * 1000000 )); }
