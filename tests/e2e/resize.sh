#!/usr/bin/env bash
# Resizing the terminal never harms the program: made too small it shows its
# one-line notice, made large enough again it redraws the whole screen, a
# huge terminal shows the 80x25 screen, and keys still work afterwards.
source "$(dirname "$0")/tmux.bash"
varo=$1
printf '%01500d' 0 | tr 0 '\0' > "$E2E_DIR/VARO.SYS"

resize() { tmux -L "$E2E_SOCKET" resize-window -x "$1" -y "$2"; }

start_varo "$varo" VARO_SYS="$E2E_DIR/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys r  # the Request pull-down, so that there is more than the bar to redraw
wait_for "Request List"

resize 20 5
wait_for "VARO needs"
resize 80 25
wait_for "Request List"
wait_for "QUIT"

resize 300 100
wait_for "Request List"
resize 80 25
wait_for "Request List"

keys Escape
keys q
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "resize: ok"
