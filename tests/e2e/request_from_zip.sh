#!/usr/bin/env bash
# A request from a zipped filelist as a user makes it: Request > Request List,
# the drive, the directories down to the demo's lists, HUB240.ZIP (unpacked by
# unzip), a password (F3), two names picked (F1, Enter, Enter), Esc, the
# target, Y: the message asks for both names, each with " !" and the password.
source "$(dirname "$0")/tmux.bash"
varo=$(realpath "$1")
tools=$(dirname "$varo")/tools
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
picker_demo "$tools"

cd "$demo"
# "..", FILES.TXT, HUB240.OLD, HUB240.ZIP, KOELN.TXT, NET24.ARJ: the second h
open_demo_list "$varo" "h h" HUB240.ZIP
wait_for "BINK_298.ZIP   214533"
keys F3
wait_for "Password:"
keys "secret" Enter
wait_for "F3-Password (ACTIVE)"
keys F1
wait_for "ENTER-Select"
keys b Enter
wait_for "[ Selected files ]"
keys Enter
wait_for "FD_224.ZIP"
keys Escape
wait_for "F1-Request"
keys Escape
wait_for "[ Generate Request ]"
keys "2:240/1" Tab "Hanna Hub" Enter
wait_for "Edit / review files - [y,N]"
keys Enter
wait_for "Generate request msg - [Y,n]"
keys Y
wait_for "Requestbuffer cleared!"

msg="$demo/netmail/2.msg"
[ -f "$msg" ] || { echo "no 2.msg"; ls -la "$demo/netmail"; exit 1; }
subject=$(dd if="$msg" bs=1 skip=72 count=72 2>/dev/null | tr -d '\0')
[ "$subject" = "BINK_298.ZIP !SECRET FD_224.ZIP !SECRET" ] ||
    { echo "subject is '$subject'"; exit 1; }
keys Space
wait_gone "Requestbuffer cleared!"
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "request from a zipped list: ok"
