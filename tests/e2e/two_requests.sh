#!/usr/bin/env bash
# Two requests to two systems in one run of the screens, each written with
# only its own names and passwords: a name picked from a list under the
# password SECRET for 2:240/1, then Magic > VARO for 2:249/9, which asks for
# VARO alone, with no password. Once with Frontdoor (netmail messages), once
# with binkd (the outbound's .req files).
source "$(dirname "$0")/tmux.bash"
varo=$(realpath "$1")
tools=$(dirname "$varo")/tools
picker_demo "$tools"
cd "$demo"  # the drive list's bar starts on the drive of the lists

# set_mailer <type> [outbound]: the mailer block of the demo's settings (the
# type's line, two swap bytes, the swap path "/", NULs to its 16 bytes) and
# binkd's outbound line, written over what the demo tool put there.
set_mailer() {
    local type=$1 outbound=${2:-}
    { printf '%s\n\0\0/\n' "$type"; head -c $((11 - ${#type})) /dev/zero; } |
        dd of="$demo/VARO.SYS" bs=1 seek=1280 conv=notrunc status=none
    if [ -n "$outbound" ]; then
        printf '%s\n' "$outbound" | dd of="$demo/VARO.SYS" bs=1 seek=1400 conv=notrunc status=none
    fi
}

# The two requests, then the program left.
two_requests() {
    new_server
    rm -f "$E2E_DIR/exit"
    open_demo_list "$varo" f FILES.TXT
    keys F3
    wait_for "Password:"
    keys "SECRET" Enter
    wait_for "F3-Password (ACTIVE)"
    pick_and_leave b
    send_request "2:240/1" "Hanna Hub"

    keys m
    wait_for "NODELIST"
    keys Enter  # VARO, the first magic name
    wait_for "Yeah! - Get the VARO"
    keys Space
    send_request "2:249/9" "Vera Varo"
    keys Escape
    keys Escape
    code=$(wait_exit)
    [ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
}

text_at() { dd if="$1" bs=1 skip="$2" count="$3" 2>/dev/null | tr -d '\0'; }
word_at() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

# expect_message <file> <to> <net> <node> <subject>
expect_message() {
    local file=$1 got
    [ -f "$file" ] || { echo "no $file"; ls -la "$demo/netmail"; exit 1; }
    got="$(text_at "$file" 36 36)|$(word_at "$file" 174)/$(word_at "$file" 166)|$(text_at "$file" 72 72)"
    [ "$got" = "$2|$3/$4|$5" ] || { echo "$file: '$got', wanted '$2|$3/$4|$5'"; exit 1; }
}

set_mailer "Frontdoor"
send_question="Generate request msg - [Y,n]"
two_requests
expect_message "$demo/netmail/2.msg" "Hanna Hub" 240 1 "BINK_298.ZIP !SECRET"
expect_message "$demo/netmail/3.msg" "Vera Varo" 249 9 "VARO"

mkdir "$demo/outbound"
set_mailer "binkd" "$demo/outbound"
send_question="Put request into outbound - [Y,n]"
two_requests
expect_req() {
    [ -f "$1" ] || { echo "no $1"; ls -la "$demo/outbound"; exit 1; }
    [ "$(cat "$1")" = "$(printf '%s\r\n' "$2")" ] || { echo "$1 holds:"; cat -A "$1"; exit 1; }
}
expect_req "$demo/outbound/00f00001.req" "BINK_298.ZIP !SECRET"
expect_req "$demo/outbound/00f90009.req" "VARO"
echo "two requests: ok"
