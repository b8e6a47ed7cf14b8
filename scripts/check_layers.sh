#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own in
# the layer order at the top of CMakeLists.txt, so the layers hold by
# construction and not by the linker's goodwill (a header-only use would
# never reach it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
src=${1:-$top/src}
# Lowest first; a folder may include its own headers and those of the folders before it.
order=(platform ui ui/terminal fido nodelist settings userlist netmail request setup filelist
       compare app)
rank_of() {
    local folder=$1 i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$folder" ] && { echo "$i"; return; }; done
    echo -1
}
folder_of() {  # the layer a path below src/ belongs to: ui/terminal, else its first folder
    case $1 in ui/terminal/*) echo ui/terminal ;; */*) echo "${1%%/*}" ;; *) echo "" ;; esac
}
failed=0
while IFS= read -r file; do
    relative=${file#"$src"/}
    own=$(folder_of "$relative")
    own_rank=$(rank_of "$own")
    if [ "$own_rank" -lt 0 ]; then
        echo "$relative: folder '$own' is not in the layer order of scripts/check_layers.sh"
        failed=1
        continue
    fi
    while IFS= read -r included; do
        used=$(folder_of "$included")
        [ -z "$used" ] && continue
        used_rank=$(rank_of "$used")
        if [ "$used_rank" -gt "$own_rank" ]; then
            echo "$relative includes $included: $used lies above $own"
            failed=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.h' -o -name '*.cpp' | sort)
[ "$failed" -eq 0 ] && echo "layers: no include points up"
exit "$failed"
