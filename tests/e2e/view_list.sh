#!/usr/bin/env bash
# `varo view LIST`: the screens start in the viewer on a plain list, and on a
# zipped one (unpacked first); leaving the viewer (and the generate dialog of
# what was picked) comes back to the main menu. The request lands in the log
# beside the settings named by --settings.
source "$(dirname "$0")/tmux.bash"
varo=$(realpath "$1")
tools=$(dirname "$varo")/tools
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }
picker_demo "$tools"
cd "$demo"

# A plain list, by a path relative to the working directory.
start_varo "$varo" -- --settings "$demo/VARO.SYS" view lists/FILES.TXT
wait_for "[ Filelist: FILES.TXT ]"
keys Escape
wait_for "QUIT"
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }

# A zipped one: a name picked and requested, then the main menu again.
new_server
rm -f "$E2E_DIR/exit"
start_varo "$varo" -- --settings "$demo/VARO.SYS" view "$demo/lists/HUB240.ZIP"
wait_for "[ Filelist: HUB240.ZIP ]"
wait_for "BINK_298.ZIP   214533"
pick_and_leave b
send_request "2:240/1" "Hanna Hub"
wait_for "QUIT"
[ -f "$demo/netmail/2.msg" ] || { echo "no 2.msg"; ls -la "$demo/netmail"; exit 1; }
grep -qF "] request 2:240/1 Hanna Hub: BINK_298.ZIP" "$demo/VARO.LOG" &&
    grep -qF "] wrote $demo/netmail/2.msg" "$demo/VARO.LOG" ||
    { echo "the log holds:"; cat "$demo/VARO.LOG" 2>&1; exit 1; }
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "view a list from the command line: ok"
