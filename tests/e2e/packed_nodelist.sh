#!/usr/bin/env bash
# A packed nodelist as the user list: NODELIST.Z58 (a ZIP) in the user-list
# directory is unpacked at start-up by the setup's unpacker on the plain
# terminal, NODELIST.358 written beside it, and the screens come back. The
# command line then finds the plain list and unpacks nothing.
source "$(dirname "$0")/tmux.bash"
varo=$1
tools=$(dirname "$varo")/tools
demo="$E2E_DIR/demo"
command -v zip >/dev/null && command -v unzip >/dev/null ||
    { echo "zip or unzip is not installed"; exit 77; }
"$(dirname "$0")/../../scripts/make_demo.sh" "$demo" "$tools/varo_demo_settings" >/dev/null

rm "$demo/nodelist/FIDOUSER.LST"
list="$E2E_DIR/NODELIST.358"
printf '%s\r\n' \
    ';A Friday, December 23, 2024 -- Day number 358 : 0' \
    'Zone,2,Europe,Amsterdam_NL,Ward_Dijkstra,31-20-555-0100,33600,CM,XA,IBN' \
    'Host,240,Net_240,Hamburg,Jan_van_der_Berg,49-40-555-0240,33600,CM,XA,V34' \
    ',17,The_Seventeen,Luebeck,Miller,-Unpublished-,300,MO' > "$list"
printf '\x1a' >> "$list"
(cd "$E2E_DIR" && zip -q -j "$demo/nodelist/NODELIST.Z58" NODELIST.358)

start_varo "$varo" VARO_SYS="$demo/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
cmp "$list" "$demo/nodelist/NODELIST.358" ||
    { echo "NODELIST.358 was not unpacked beside"; ls -la "$demo/nodelist"; exit 1; }
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }

# The unpacker would print its own lines: none are there.
printf '2:240/17\tThe Seventeen\tLuebeck\tMiller\tMO\n' > "$E2E_DIR/wanted"
VARO_SYS="$demo/VARO.SYS" "$varo" lookup --system seventeen >"$E2E_DIR/out" 2>"$E2E_DIR/err" ||
    { echo "lookup failed:"; cat "$E2E_DIR/err"; exit 1; }
cmp "$E2E_DIR/wanted" "$E2E_DIR/out" || { echo "lookup printed:"; cat "$E2E_DIR/out"; exit 1; }
echo "packed nodelist: ok"
