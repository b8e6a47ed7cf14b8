#!/usr/bin/env bash
# SIGQUIT ends VARO as SIGQUIT does, with the terminal restored and the run
# directory gone; SIGTERM while a child program runs (here a shell that
# ignores SIGTERM, as interactive shells do) ends the child too.
source "$(dirname "$0")/tmux.bash"
varo=$1
printf '%01500d' 0 | tr 0 '\0' > "$E2E_DIR/VARO.SYS"

# The pane runs a shell whose child is this run's VARO.
signal_varo() {
    local shell
    shell=$(tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}')
    pkill -"$1" -P "$shell" -f "$varo"
}

restart() {
    rm -f "$E2E_DIR/exit"
    new_server
    mkdir -p "$E2E_DIR/tmp-$1"
    start_varo "$varo" VARO_SYS="$E2E_DIR/VARO.SYS" TMPDIR="$E2E_DIR/tmp-$1" "${@:2}"
    wait_for "Versatile Automatic Request Operator"
    keys Space
    wait_for "QUIT"
}

expect_restored() {
    if pane | grep -q "QUIT\|▒"; then
        echo "$1: the screen was not restored"
        pane
        exit 1
    fi
    if [ -n "$(ls -A "$E2E_DIR/tmp-$1")" ]; then
        echo "$1: the run directory was left behind"
        exit 1
    fi
}

restart quit
signal_varo QUIT
code=$(wait_exit)
[ "$code" = 131 ] || { echo "SIGQUIT: exit code $code, wanted 131 (ended by SIGQUIT)"; exit 1; }
expect_restored quit

cat > "$E2E_DIR/stubborn-shell" <<SHELL
#!/bin/sh
trap '' TERM
echo \$\$ > '$E2E_DIR/child-pid'
echo "child shell ready"
while :; do sleep 0.1; done
SHELL
chmod +x "$E2E_DIR/stubborn-shell"
restart child COMSPEC="$E2E_DIR/stubborn-shell"
keys M
keys D
wait_for "child shell ready"
signal_varo TERM
code=$(wait_exit)
[ "$code" = 1 ] || { echo "SIGTERM with a child: exit code $code, wanted 1"; exit 1; }
expect_restored child
if kill -0 "$(cat "$E2E_DIR/child-pid")" 2>/dev/null; then
    echo "SIGTERM with a child: the child still runs"
    exit 1
fi
echo "crash signals: ok"
