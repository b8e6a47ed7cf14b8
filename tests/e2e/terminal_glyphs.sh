#!/usr/bin/env bash
# The real program on a real terminal (tmux, 80x25): the first start without
# a settings file shows the red error box, framed in box-drawing glyphs, over
# the shaded main screen. Hanging up the terminal ends the program and leaves
# nothing behind.
#
#   bash tests/e2e/terminal_glyphs.sh build/varo
source "$(dirname "$0")/tmux.bash"
binary=$1

fail() {
    echo "terminal_glyphs: FAIL: $*"
    echo "--- pane ---"
    pane
    exit 1
}

mkdir "$E2E_DIR/tmp"
start_varo "$binary" TMPDIR="'$E2E_DIR/tmp'" VARO_SYS="'$E2E_DIR/VARO.SYS'"
pid=$(tmux -L "$E2E_SOCKET" list-panes -F '#{pane_pid}')

wait_for "No VARO.SYS found!"
plain=$(pane)
coloured=$(pane_colours)
grep -qF "Let us do some SETUP..." <<<"$plain" || fail "second line of the error box missing"
for glyph in "═" "│" "╒" "╛" "─" "▒"; do
    grep -qF "$glyph" <<<"$plain" || fail "glyph $glyph is missing"
done
esc=$'\e'
grep -qE "${esc}\[([0-9]+;)*41(;[0-9]+)*m[^${esc}]*No VARO\.SYS found!" <<<"$coloured" ||
    fail "the error box is not on a red background"

# Any key closes the box; the setup editor follows.
keys Escape
wait_for "VARO Setup"

# Closing the terminal hangs the program up: it must end and remove its run
# directory. The pane's shell waits on the program, so its children tell.
program=$(pgrep -P "$pid" -f "$binary" || true)
tmux -L "$E2E_SOCKET" kill-server
for _ in $(seq 50); do
    [ -n "$program" ] && kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
[ -n "$program" ] && kill -0 "$program" 2>/dev/null && fail "the program outlived its terminal"
leftover=$(ls -A "$E2E_DIR/tmp")
[ -z "$leftover" ] || fail "left behind in the temporary directory: $leftover"
exit 0
