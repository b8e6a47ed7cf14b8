#!/usr/bin/env bash
# Without a usable terminal VARO says so in one line on standard error and
# ends with exit code 1, touching nothing.
set -uo pipefail
varo=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/varo-term.XXXXXX")
trap 'rm -rf "$dir"' EXIT

check() {
    local what=$1
    shift
    env "$@" VARO_SYS="$dir/VARO.SYS" "$varo" </dev/null >"$dir/out" 2>"$dir/err"
    local code=$?
    [ "$code" = 1 ] || { echo "$what: exit code $code, wanted 1"; exit 1; }
    [ "$(wc -l <"$dir/err")" = 1 ] || { echo "$what: stderr was:"; cat "$dir/err"; exit 1; }
    [ ! -s "$dir/out" ] || { echo "$what: wrote to the terminal:"; od -c "$dir/out" | head; exit 1; }
    [ ! -e "$dir/VARO.SYS" ] || { echo "$what: made a settings file"; exit 1; }
}

check "TERM unset" -u TERM
check "TERM unknown" TERM=no-such-terminal-type
echo "bad terminal: ok"
