#!/usr/bin/env bash
# The comparison as a user runs it: Request > Filelists, the drive, the new
# and the old list in the file picker, the new files on the screen, and the
# report renamed to NEWFILES.TXT in the current directory.
source "$(dirname "$0")/tmux.bash"
varo=$(realpath "$1")
tools=$(dirname "$varo")/tools
"$(dirname "$0")/../../scripts/make_demo.sh" "$E2E_DIR/demo" "$tools/varo_demo_settings" >/dev/null

# The picker starts in the working directory; the lists lie elsewhere, and
# their path is typed after '/'.
lists=$(mktemp -d /tmp/#varo-compare.XXXXXX)
trap 'rm -rf "$lists"; tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR"' EXIT
printf '%s\r\n' 'Files of 2:240/17' '' \
    'BINK_298.ZIP   214533  03-12-95  BinkleyTerm 2.98, the mailer' \
    'FD_224.ZIP     389120  11-02-94  Frontdoor 2.24 update' > "$lists/OLD.LST"
printf '%s\r\n' 'Files of 2:240/17' '' \
    'FD_224.ARJ     389120  11-02-94  Frontdoor 2.24 update, repacked' \
    'BINK_299.ZIP   220011  04-01-95  BinkleyTerm 2.99, the new mailer' \
    '                                 with a continuation line' \
    'BINK_298.ZIP   214533  03-12-95  BinkleyTerm 2.98, the mailer' > "$lists/NEW.LST"

work="$E2E_DIR/work"
mkdir -p "$work"
cd "$work"
start_varo "$varo" VARO_SYS="$E2E_DIR/demo/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys r
wait_for "Filelists"
keys f
wait_for "Select NEW file!"
keys Enter  # the drive of the current directory: the picker starts there
open_in_picker "$lists"
wait_for "NEW.LST"
keys n Enter
wait_for "Select OLD file!"
wait_for "Use previous path [Y,n]"
keys Enter
wait_for "OLD.LST"
keys o Enter
wait_for "Scanning COMPLETE - PRESS ANY KEY!"
pane | grep -qF "BINK_299.ZIP   220011  04-01-95  BinkleyTerm 2.99, the new mailer" ||
    { echo "the new file is not shown"; pane; exit 1; }
pane | grep -qF "FD_224" && { echo "a repacked file is shown as new"; pane; exit 1; }
[ -f differ.txt ] || { echo "no differ.txt in the current directory"; ls -la; exit 1; }
keys Space
wait_for "Rename DIFFER.TXT to:"
keys newfiles.txt Enter
wait_for "QUIT"
expected=$(printf 'BINK_299.ZIP   220011  04-01-95  BinkleyTerm 2.99, the new mailer\r\n')
[ -f NEWFILES.TXT ] || { echo "no NEWFILES.TXT"; ls -la; exit 1; }
[ "$(cat NEWFILES.TXT)" = "$expected" ] || { echo "NEWFILES.TXT holds:"; cat -A NEWFILES.TXT; exit 1; }
[ ! -e differ.txt ] || { echo "differ.txt is still there"; exit 1; }
keys Escape
keys Escape
code=$(wait_exit)
check_sanitizers "$code"
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
# The log beside the settings has the comparison.
grep -qE "^\+ [0-9]{2} [A-Z][a-z]{2} [0-9:]{8} \[[0-9]+\] compare $lists/NEW.LST $lists/OLD.LST: 1 new file, NEWFILES.TXT\$" \
    "$E2E_DIR/demo/VARO.LOG" || { echo "the log holds:"; cat "$E2E_DIR/demo/VARO.LOG"; exit 1; }
echo "compare lists: ok"
