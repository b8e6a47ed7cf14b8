#!/usr/bin/env bash
# The real program on a real terminal (tmux, 80x25): the first start without
# a settings file shows the red error box, framed in box-drawing glyphs, over
# the shaded main screen. Hanging up the terminal ends the program and leaves
# nothing behind.
#
#   bash tests/e2e/terminal_glyphs.sh build/varo
#
# Exit 0 passed, 1 failed, 77 skipped (no tmux).
set -u

binary=${1:-}
if [ -z "$binary" ] || [ ! -x "$binary" ]; then
    echo "terminal_glyphs: FAIL: give the path of the varo program (got '${binary}')"
    exit 1
fi
if ! command -v tmux >/dev/null 2>&1; then
    echo "terminal_glyphs: SKIP: tmux is not installed"
    exit 77
fi

export LC_ALL=C.UTF-8
socket="varo-$$"
work=$(mktemp -d)
tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmux_ kill-server >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "terminal_glyphs: FAIL: $*"
    echo "--- pane ---"
    tmux_ capture-pane -p -t glyphs 2>/dev/null
    exit 1
}

# Polls the pane for a text, up to about 15 seconds (the splash comes first).
wait_for() {
    for _ in $(seq 150); do
        tmux_ capture-pane -p -t glyphs 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

mkdir "$work/tmp"
tmux_ new-session -d -x 80 -y 25 -s glyphs \
    env TERM=xterm-256color TMPDIR="$work/tmp" VARO_SYS="$work/VARO.SYS" "$binary" ||
    fail "tmux could not start the program"
pid=$(tmux_ display-message -p -t glyphs '#{pane_pid}')

wait_for "No VARO.SYS found!" || fail "the error box did not appear"
plain=$(tmux_ capture-pane -p -t glyphs)
coloured=$(tmux_ capture-pane -p -e -t glyphs)

grep -qF "Let us do some SETUP..." <<<"$plain" || fail "second line of the error box missing"
for glyph in "═" "│" "╒" "╛" "─" "▒"; do
    grep -qF "$glyph" <<<"$plain" || fail "glyph $glyph is missing"
done
esc=$'\e'
grep -qE "${esc}\[([0-9]+;)*41(;[0-9]+)*m[^${esc}]*No VARO\.SYS found!" <<<"$coloured" ||
    fail "the error box is not on a red background"

# Any key closes the box; the setup editor follows.
tmux_ send-keys -t glyphs Escape
wait_for "VARO Setup" || fail "the setup editor did not follow the error box"

# Closing the terminal hangs the program up: it must end and remove its run
# directory.
tmux_ kill-server
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program outlived its terminal"
leftover=$(ls -A "$work/tmp")
[ -z "$leftover" ] || fail "left behind in the temporary directory: $leftover"

echo "terminal_glyphs: passed"
