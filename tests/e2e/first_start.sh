#!/usr/bin/env bash
# A first start without settings: the error box, the setup editor, saving,
# the main menu, QUIT with exit code 1 and a cleared screen.
source "$(dirname "$0")/tmux.bash"
varo=$1

start_varo "$varo" VARO_SYS="$E2E_DIR/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "No VARO.SYS found!"
keys Space
wait_for "[ VARO Setup ]"
keys N
keys "$E2E_DIR/netmail" Enter
wait_for "$E2E_DIR/netmail"
keys Escape
wait_for "Save changes [Y,n]"
keys Enter
wait_for "QUIT"
[ "$(stat -c %s "$E2E_DIR/VARO.SYS")" = 1500 ] || { echo "VARO.SYS is not 1500 bytes"; exit 1; }
keys Right
wait_for "Setup and Save your system parameters"
keys q
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
if pane | grep -q "QUIT\|▒"; then
    echo "the screen was not cleared"
    pane
    exit 1
fi
echo "first start: ok"
