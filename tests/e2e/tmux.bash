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

# start_varo <binary> [env assignments...] [-- arguments...]: runs it in an
# 80x25 pane; the exit code lands in $E2E_DIR/exit when it ends.
start_varo() {
    local binary=$1 word
    shift
    local -a assignments=() arguments=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do assignments+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    for word in "$@"; do arguments+=("'$word'"); done
    tmux -L "$E2E_SOCKET" new-session -d -x 80 -y 25 \
        "env TERM=xterm-256color $(sanitizer_options) ${assignments[*]} '$binary' ${arguments[*]}; echo \$? > '$E2E_DIR/exit'; sleep 600"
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

# wait_gone <text>: waits up to 30 s for the text to leave the pane.
wait_gone() {
    for _ in $(seq 300); do
        pane | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    echo "still see: $1"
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

# enter_directory <parent> <name>: in the file picker showing <parent> with
# the bar on its first entry, types the initial of the subdirectory <name> as
# often as the picker's jump to the next entry with that initial needs, and
# enters it.
enter_directory() {
    local parent=$1 name=$2 initial=${2:0:1}
    local -a items=()
    [ "$parent" != / ] && items+=("..")
    while IFS= read -r entry; do items+=("$entry"); done < <(
        find "$parent" -mindepth 1 -maxdepth 1 ! -name '.*' -xtype d -printf '%f\n' 2>/dev/null |
            LC_ALL=C sort)
    local count=${#items[@]} target=-1 current=0 presses=0 i step first
    for i in "${!items[@]}"; do [ "${items[$i]}" = "$name" ] && target=$i; done
    [ "$target" -ge 0 ] || { echo "no directory $name in $parent"; exit 1; }
    while [ "$current" -ne "$target" ]; do
        for ((step = 1; step <= count; step++)); do
            i=$(((current + step) % count))
            first=${items[$i]:0:1}
            [ "${first,,}" = "${initial,,}" ] && break
        done
        current=$i
        presses=$((presses + 1))
        [ "$presses" -le "$count" ] || { echo "cannot reach $name in $parent"; exit 1; }
    done
    for ((i = 0; i < presses; i++)); do
        keys -l "$initial"
    done
    keys Enter
    wait_for "$name ]"
}

# open_in_picker <directory>: in the file picker just opened (the drive list's
# preselected entry taken: it starts in the working directory), walks down to
# <directory> when it lies below, else types its path after '/'.
open_in_picker() {
    local directory=$1 parent=$PWD part
    local -a parts=()
    wait_for "[ $PWD ]"
    if [[ "$directory" != "$PWD"/* ]]; then
        keys /
        wait_for "[ Path ]"
        keys -l "${directory#/}"
        keys Enter
        wait_for "[ $directory ]"
        return
    fi
    IFS=/ read -r -a parts <<<"${directory#"$PWD"/}"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        enter_directory "$parent" "$part"
        parent=${parent%/}/$part
    done
}

# picker_demo <tools directory>: the demo tree in a directory of its own
# under the temporary directory, with a first character no other name there
# has, so that typing it in the file picker finds it however busy that
# directory is. Its real path lands in $demo; it is removed at the end.
picker_demo() {
    demo=$(mktemp -d "${TMPDIR:-/tmp}/=varo-demo.XXXXXX")
    trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR" "$demo"' EXIT
    "$(dirname "${BASH_SOURCE[0]}")/../../scripts/make_demo.sh" "$demo" "$1/varo_demo_settings" >/dev/null
    demo=$(realpath "$demo")
}

# open_demo_list <binary> <initial> <list>: starts the program on the picker
# demo's settings and opens one of the demo's lists by Request > Request List.
# No previous path yet: the drive list, its bar on the drive of the current
# directory; the picker then starts in the working directory. The list is
# reached by its initial, typed as often as <initial> says ("h h": the second
# name with h, after "..", in byte order).
open_demo_list() {
    start_varo "$1" -- --settings "$demo/VARO.SYS"
    wait_for "Versatile Automatic Request Operator"
    keys Space
    wait_for "QUIT"
    keys r
    wait_for "Request List"
    keys r
    wait_for "Select Filelist to request from!"
    keys Enter
    open_in_picker "$demo/lists"
    local initial
    for initial in $2; do keys "$initial"; done
    keys Enter
    wait_for "[ Filelist: $3 ]"
}

# pick_and_leave <initials...>: in the viewer, F1 and Enter on the first name
# of each initial, then Esc out of the selection and out of the viewer.
pick_and_leave() {
    local initial
    keys F1
    wait_for "ENTER-Select"
    for initial in "$@"; do keys "$initial" Enter; done
    wait_for "[ Selected files ]"
    keys Escape
    wait_for "F1-Request"
    keys Escape
}

# send_request <address> <sysop>: from the target form to the cleared buffer;
# the last question is the mailer's ($send_question, the netmail one unless set).
send_request() {
    wait_for "[ Generate Request ]"
    keys "$1" Tab "$2" Enter
    wait_for "Edit / review files - [y,N]"
    keys Enter
    wait_for "${send_question:-Generate request msg - [Y,n]}"
    keys Y
    wait_for "Requestbuffer cleared!"
    keys Space
    wait_gone "Requestbuffer cleared!"
}
