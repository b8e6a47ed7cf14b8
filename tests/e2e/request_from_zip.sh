#!/usr/bin/env bash
# A request from a zipped filelist as a user makes it: Request > Request List,
# the drive, the directories down to the demo's lists, HUB240.ZIP (unpacked by
# unzip), a password (F3), two names picked (F1, Enter, Enter), Esc, the
# target, Y: the message asks for both names, each with " !" and the password.
source "$(dirname "$0")/tmux.bash"
varo=$1
tools=$(dirname "$varo")/tools
command -v unzip >/dev/null || { echo "unzip is not installed"; exit 1; }

# The demo lies in a directory of its own under the temporary directory, with
# a first character no other name there has, so that typing it in the file
# picker finds it however busy that directory is.
demo=$(mktemp -d "${TMPDIR:-/tmp}/=varo-demo.XXXXXX")
trap 'tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true; rm -rf "$E2E_DIR" "$demo"' EXIT
"$(dirname "$0")/../../scripts/make_demo.sh" "$demo" "$tools/varo_demo_settings" >/dev/null
demo=$(realpath "$demo")

# enter_directory <parent> <name>: in the file picker showing <parent> with
# the bar on its first entry, types the initial of the subdirectory <name> as
# often as the picker's jump to the next entry with that initial needs, and
# enters it.
enter_directory() {
    local parent=$1 name=$2 initial=${2:0:1}
    local -a items=()
    [ "$parent" != / ] && items+=("..")
    while IFS= read -r entry; do items+=("$entry"); done < <(
        find "$parent" -mindepth 1 -maxdepth 1 ! -name '.*' -xtype d -printf '%f\n' 2>/dev/null |
            LC_ALL=C sort)
    local count=${#items[@]} target=-1 current=0 presses=0 i step first
    for i in "${!items[@]}"; do [ "${items[$i]}" = "$name" ] && target=$i; done
    [ "$target" -ge 0 ] || { echo "no directory $name in $parent"; exit 1; }
    while [ "$current" -ne "$target" ]; do
        for ((step = 1; step <= count; step++)); do
            i=$(((current + step) % count))
            first=${items[$i]:0:1}
            [ "${first,,}" = "${initial,,}" ] && break
        done
        current=$i
        presses=$((presses + 1))
        [ "$presses" -le "$count" ] || { echo "cannot reach $name in $parent"; exit 1; }
    done
    for ((i = 0; i < presses; i++)); do
        keys -l "$initial"
    done
    keys Enter
    wait_for "$name ]"
}

cd "$demo"
start_varo "$varo" VARO_SYS="$demo/VARO.SYS"
wait_for "Versatile Automatic Request Operator"
keys Space
wait_for "QUIT"
keys r
wait_for "Request List"
keys r
# No previous path yet: the drive list, its bar on the drive of the current
# directory; the picker then starts at that drive's mount point.
wait_for "Select Filelist to request from!"
keys Enter
mount_point=$(df --output=target "$demo" | tail -1)
wait_for "[ $mount_point ]"
parent=$mount_point
relative=${demo#"$mount_point"}
IFS=/ read -r -a parts <<<"${relative#/}/lists"
for part in "${parts[@]}"; do
    enter_directory "$parent" "$part"
    parent=${parent%/}/$part
done
# "..", FILES.TXT, HUB240.OLD, HUB240.ZIP, KOELN.TXT, NET24.ARJ: the second h
keys h
keys h
keys Enter
wait_for "[ Filelist: HUB240.ZIP ]"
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
wait_for "QUIT"
keys Escape
keys Escape
code=$(wait_exit)
[ "$code" = 1 ] || { echo "exit code $code, wanted 1"; exit 1; }
echo "request from a zipped list: ok"
