#!/usr/bin/env bash
# The shell to DOS on a real terminal: it runs on a cleared screen below its
# notice; a shell that cannot start is reported and any single key brings
# the menu back; Alt and a letter on the main bar is no Esc.
source "$(dirname "$0")/tmux.bash"
varo=$1
tools=$(dirname "$varo")/tools
"$(dirname "$0")/../../scripts/make_demo.sh" "$E2E_DIR/demo" "$tools/varo_demo_settings" >/dev/null

# What the terminal showed before VARO started must not show in the shell.
cat > "$E2E_DIR/varo-after-text" <<SCRIPT
#!/bin/sh
echo "EARLIER TERMINAL TEXT"
exec '$varo'
SCRIPT
chmod +x "$E2E_DIR/varo-after-text"
printf 'neither a script nor a program' > "$E2E_DIR/broken.com"
chmod +x "$E2E_DIR/broken.com"

start_varo "$E2E_DIR/varo-after-text" VARO_SYS="$E2E_DIR/demo/VARO.SYS" COMSPEC="$E2E_DIR/broken.com"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
# Alt-s changes nothing on the bar; taken for Esc it would end the program
# before the Right that follows it could move the bar to Setup.
keys M-s Right
wait_for "Setup and Save your system parameters"
keys Left
wait_for "Main Menu - Info & Dosshell"
keys m
wait_for "Dosshell"
keys d
wait_for "error #8 executing system command"
pane | grep -qF "Enter EXIT to return to VARO 1.40" || { echo "no notice"; pane; exit 1; }
if pane | grep -qF "EARLIER TERMINAL TEXT"; then
    echo "the shell's screen was not cleared"
    pane
    exit 1
fi
keys x
wait_for "Shell to DOS"
keys Escape Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }

new_server
rm -f "$E2E_DIR/exit"
start_varo "$E2E_DIR/varo-after-text" VARO_SYS="$E2E_DIR/demo/VARO.SYS" COMSPEC="$E2E_DIR/no-such.com" SHELL=/bin/sh PS1=shell-prompt-
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys m
wait_for "Dosshell"
keys d
wait_for "shell-prompt-"
pane | grep -qF "Enter EXIT to return to VARO 1.40" || { echo "no notice"; pane; exit 1; }
if pane | grep -qF "EARLIER TERMINAL TEXT"; then
    echo "the shell's screen was not cleared"
    pane
    exit 1
fi
keys "exit" Enter
wait_for "Shell to DOS"
keys Escape Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "shell: ok"
