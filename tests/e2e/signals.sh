#!/usr/bin/env bash
# SIGTERM and SIGHUP end VARO with exit code 1, the terminal restored and
# its private run directory gone.
source "$(dirname "$0")/tmux.bash"
varo=$1
printf '%01500d' 0 | tr 0 '\0' > "$E2E_DIR/VARO.SYS"

for signal in TERM HUP; do
    rm -f "$E2E_DIR/exit"
    new_server
    mkdir -p "$E2E_DIR/tmp-$signal"
    start_varo "$varo" VARO_SYS="$E2E_DIR/VARO.SYS" TMPDIR="$E2E_DIR/tmp-$signal"
    wait_for "Versatile Automatic Request Operator"
    keys Space
    wait_for "QUIT"
    # The pane runs a shell whose child is this run's VARO.
    shell=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}')
    pkill -"$signal" -P "$shell" -f "$varo"
    code=$(wait_exit)
    [ "$code" = 1 ] || { echo "SIG$signal: exit code $code, wanted 1"; exit 1; }
    if pane | grep -q "QUIT\|▒"; then
        echo "SIG$signal: the screen was not restored"
        pane
        exit 1
    fi
    if [ -n "$(ls -A "$E2E_DIR/tmp-$signal")" ]; then
        echo "SIG$signal: the run directory was left behind"
        exit 1
    fi
done
echo "signals: ok"
