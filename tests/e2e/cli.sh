#!/usr/bin/env bash
# VARO from scripts, installed: the man page renders without a warning,
# cmake --install puts the program, the man page and the thanks example in
# place, and the README's crontab line works as written with the installed
# program in cron's bare environment: the settings from ~/.config/varo, the
# request in the log beside them.
source "$(dirname "$0")/tmux.bash"
varo=$(realpath "$1")
build=$(dirname "$varo")
top=$(realpath "$(dirname "$0")/../..")
eval "export $(sanitizer_options)"

command -v man >/dev/null || { echo "man is not installed"; exit 77; }
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$top/docs/varo.1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "the man page warns:"
    echo "$warnings"
    exit 1
fi

prefix="$E2E_DIR/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/varo share/man/man1/varo.1 share/doc/varo/varo.msg.example; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ "$("$prefix/bin/varo" --version | head -1)" = "VARO 1.40" ] || { echo "no version"; exit 1; }

# The crontab line of the README, with the installed program in place of
# /usr/local/bin/varo, run as cron runs it: sh -c with HOME and a bare PATH.
home="$E2E_DIR/home"
mkdir -p "$home/fido/netmail" "$home/.config/varo"
"$build/tools/varo_demo_settings" "$home/.config/varo/VARO.SYS" "$home/fido"
line=$(grep -m1 -E '^[0-9]+ [0-9]+ [*] [*] [0-9]+ +/usr/local/bin/varo ' "$top/README.md")
[ -n "$line" ] || { echo "the README shows no crontab line"; exit 1; }
command=$(printf '%s\n' "$line" | sed -E 's/^([^ ]+ +){5}//')
command=${command//\/usr\/local\/bin\/varo/$prefix\/bin\/varo}
log="$home/.config/varo/VARO.LOG"
if ! env -i HOME="$home" PATH=/usr/bin:/bin sh -c "$command" >"$E2E_DIR/cron.out" 2>&1; then
    echo "the crontab line failed:"
    cat "$E2E_DIR/cron.out" "$log"
    exit 1
fi
check_sanitizers
grep -qF "] wrote $home/fido/netmail/2.msg" "$log" || { cat "$log"; exit 1; }
subject=$(dd if="$home/fido/netmail/2.msg" bs=1 skip=72 count=8 2>/dev/null)
[ "$subject" = "NODELIST" ] || { echo "subject: $subject"; exit 1; }
echo "cli: man page, install and the crontab line work"
