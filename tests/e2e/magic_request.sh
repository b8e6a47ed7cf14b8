#!/usr/bin/env bash
# The request road as a user walks it: Request > Magic, NODELIST, the
# target, the questions, and the message in the netmail directory.
source "$(dirname "$0")/tmux.bash"
varo=$1
tools=$(dirname "$varo")/tools
"$(dirname "$0")/../../scripts/make_demo.sh" "$E2E_DIR/demo" "$tools/varo_demo_settings" >/dev/null

start_varo "$varo" VARO_SYS="$E2E_DIR/demo/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys r
wait_for "Magic"
keys m
wait_for "NODELIST"
keys Down Down Down Down Enter
wait_for "[ Generate Request ]"
keys "2:240/17" Tab "Joe Sysop" Enter
wait_for "Edit / review files - [y,N]"
keys Enter
wait_for "Generate request msg - [Y,n]"
keys Enter
wait_for "Requestbuffer cleared!"
msg="$E2E_DIR/demo/netmail/2.msg"
[ -f "$msg" ] || { echo "no 2.msg"; ls -la "$E2E_DIR/demo/netmail"; exit 1; }
subject=$(dd if="$msg" bs=1 skip=72 count=8 2>/dev/null)
[ "$subject" = "NODELIST" ] || { echo "subject is '$subject'"; exit 1; }
to=$(dd if="$msg" bs=1 skip=36 count=9 2>/dev/null)
[ "$to" = "Joe Sysop" ] || { echo "addressee is '$to'"; exit 1; }
keys Space
wait_gone "Requestbuffer cleared!"
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "magic request: ok"
