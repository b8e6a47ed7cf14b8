# Helpers for driving the real binary in a private tmux server, as a user
# would: start it, type keys, read the pane. Sourced by the e2e scripts.
set -euo pipefail
export LANG=${LANG:-C.UTF-8}

command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

E2E_SOCKET="varo-e2e-$$"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/varo-e2e.XXXXXX")
trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR"' EXIT

# new_server: ends the tmux server of the run before and takes a fresh one,
# so that a new session never reaches a server that is still going away.
E2E_RUNS=0
new_server() {
    tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
    E2E_RUNS=$((E2E_RUNS + 1))
    E2E_SOCKET="varo-e2e-$$-$E2E_RUNS"
}

# A sanitizer report must never pass as the program's own end (its exit code
# is always 1, the sanitizers' default too): in a sanitizer build they end
# with this code and write their report where wait_exit looks.
E2E_SANITIZER_EXIT=86
E2E_SANITIZER_LOG="$E2E_DIR/sanitizer"
sanitizer_options() {
    local own="exitcode=$E2E_SANITIZER_EXIT:log_path=$E2E_SANITIZER_LOG"
    echo "ASAN_OPTIONS='${ASAN_OPTIONS:+$ASAN_OPTIONS:}$own'" \
         "UBSAN_OPTIONS='${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}$own:print_stacktrace=1'"
}

# start_varo <binary> [env assignments...]: runs it in an 80x25 pane; the
# exit code lands in $E2E_DIR/exit when it ends.
start_varo() {
    local binary=$1
    shift
    tmux -L "$E2E_SOCKET" new-session -d -x 80 -y 25 \
        "env TERM=xterm-256color $(sanitizer_options) $* '$binary'; echo \$? > '$E2E_DIR/exit'; sleep 600"
}

# Fails the test when a sanitizer reported anything.
check_sanitizers() {
    local code=${1:-}
    if compgen -G "$E2E_SANITIZER_LOG*" >/dev/null || [ "$code" = "$E2E_SANITIZER_EXIT" ]; then
        echo "a sanitizer reported an error (exit code $code):"
        cat "$E2E_SANITIZER_LOG"* 2>/dev/null || true
        exit 1
    fi
}

pane() { tmux -L "$E2E_SOCKET" capture-pane -p; }
pane_colours() { tmux -L "$E2E_SOCKET" capture-pane -p -e; }
pane_pid() { tmux -L "$E2E_SOCKET" display-message -p '#{pane_pid}'; }

# keys <tmux keys...>: types them and waits until the screen answers (the
# pane, colours included, changes); a key that changes nothing is given 3 s.
# So a lone Esc is seen as Esc before the next key comes, never as Alt.
keys() {
    local before
    before=$(pane_colours)
    tmux -L "$E2E_SOCKET" send-keys "$@"
    for _ in $(seq 60); do
        [ "$(pane_colours)" != "$before" ] && return 0
        sleep 0.05
    done
}

# wait_for <text>: waits up to 30 s for the text to show in the pane.
wait_for() {
    for _ in $(seq 300); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "never saw: $1"
    pane
    exit 1
}

# wait_exit: waits for the program to end and prints its exit code.
wait_exit() {
    for _ in $(seq 300); do
        if [ -s "$E2E_DIR/exit" ]; then
            check_sanitizers "$(cat "$E2E_DIR/exit")" >&2
            cat "$E2E_DIR/exit"
            return 0
        fi
        sleep 0.1
    done
    echo "the program did not end"
    pane
    exit 1
}
