#!/usr/bin/env bash
# A nodelist as the user list: the generate dialog shows the target's system
# and asks before requesting from a node without a file-request flag; No
# writes nothing, yes writes the request. `varo request` refuses the same
# node with exit code 3 unless --force is given.
source "$(dirname "$0")/tmux.bash"
varo=$1
tools=$(dirname "$varo")/tools
demo="$E2E_DIR/demo"
"$(dirname "$0")/../../scripts/make_demo.sh" "$demo" "$tools/varo_demo_settings" >/dev/null

# The user-list directory holds a nodelist instead of FIDOUSER.LST.
rm "$demo/nodelist/FIDOUSER.LST"
printf '%s\r\n' \
    ';A Friday, December 23, 2024 -- Day number 358 : 0' \
    ';S A test nodelist for VARO.' \
    'Zone,2,Europe,Amsterdam_NL,Ward_Dijkstra,31-20-555-0100,33600,CM,XA,IBN' \
    'Host,240,Net_240,Hamburg,Jan_van_der_Berg,49-40-555-0240,33600,CM,XA,V34' \
    ',5,Five_BBS,Kiel,John_Paul_Smith,49-431-555-0005,2400,XB' \
    ',17,The_Seventeen,Luebeck,Miller,-Unpublished-,300,MO' > "$demo/nodelist/NODELIST.358"
printf '\x1a' >> "$demo/nodelist/NODELIST.358"

no_messages() {
    if compgen -G "$demo/netmail/*.msg" >/dev/null; then
        echo "a message was written:"; ls -la "$demo/netmail"; exit 1
    fi
}

start_varo "$varo" VARO_SYS="$demo/VARO.SYS"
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
wait_for "System/Place:  The Seventeen, Luebeck"
wait_for "Edit / review files - [y,N]"
keys Enter
wait_for "2:240/17 lists no file-request flag - request anyway? [y,N]"
keys n
wait_gone "request anyway?"
no_messages

# The buffer kept the name: the dialog again, and yes.
keys Escape
wait_gone "Request List"
keys e
wait_for "Buffer"
keys b
wait_for "[ Generate Request ]"
keys Enter Enter
wait_for "Edit / review files - [y,N]"
keys Enter
wait_for "2:240/17 lists no file-request flag - request anyway? [y,N]"
keys y
wait_for "Generate request msg - [Y,n]"
keys Enter
wait_for "Requestbuffer cleared!"
[ -f "$demo/netmail/2.msg" ] || { echo "no 2.msg"; ls -la "$demo/netmail"; exit 1; }
rm "$demo/netmail/2.msg"
keys Space
wait_gone "Requestbuffer cleared!"
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }

# The command line: exit code 3 and nothing written, or --force.
set +e
VARO_SYS="$demo/VARO.SYS" "$varo" request 2:240/17 FILES >"$E2E_DIR/out" 2>"$E2E_DIR/err"
code=$?
set -e
[ "$code" = 3 ] || { echo "request: exit code $code, wanted 3"; cat "$E2E_DIR/err"; exit 1; }
grep -qF "varo: warning: 2:240/17 lists no file-request flag" "$E2E_DIR/err" ||
    { echo "no warning:"; cat "$E2E_DIR/err"; exit 1; }
no_messages
VARO_SYS="$demo/VARO.SYS" "$varo" request 2:240/17 --force FILES >"$E2E_DIR/out" 2>"$E2E_DIR/err" ||
    { echo "request --force failed:"; cat "$E2E_DIR/err"; exit 1; }
compgen -G "$demo/netmail/*.msg" >/dev/null || { echo "--force wrote nothing"; exit 1; }
echo "nodelist warning: ok"
