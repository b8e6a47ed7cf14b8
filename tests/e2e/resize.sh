#!/usr/bin/env bash
# Resizing the terminal never harms the program: made too small it shows its
# one-line notice, made large enough again it redraws the whole screen, a
# huge terminal shows the 80x25 screen, and keys still work afterwards. Each
# size is left from the notice, so what the step waits for is drawn anew.
source "$(dirname "$0")/tmux.bash"
varo=$1
printf '%01500d' 0 | tr 0 '\0' > "$E2E_DIR/VARO.SYS"
notice="VARO needs"

resize() { tmux -L "$E2E_SOCKET" resize-window -x "$1" -y "$2"; }

# The bar, the open Request pull-down and the help line of its item.
wait_for_whole_screen() {
    wait_gone "$notice"
    wait_for "Main   Setup   Request   Edit   MsGstatus   MOuse   Video            QUIT"
    wait_for "Request List"
    wait_for "Filelists to VIEW & REQUEST files"
}

start_varo "$varo" VARO_SYS="$E2E_DIR/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys r  # the Request pull-down, so that there is more than the bar to redraw
wait_for "Request List"

resize 20 5
wait_for "$notice"
wait_gone "QUIT"
resize 300 100
wait_for_whole_screen
# Nothing is drawn beyond the 80x25 screen.
row=0
while IFS= read -r line; do
    row=$((row + 1))
    beyond=${line:80}
    [ "$row" -gt 25 ] && beyond=$line
    [ -z "${beyond// /}" ] || { echo "drawn outside 80x25 in row $row"; pane; exit 1; }
done < <(pane)

resize 20 5
wait_for "$notice"
resize 80 25
wait_for_whole_screen

keys Escape
wait_gone "Request List"
keys q
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "resize: ok"
