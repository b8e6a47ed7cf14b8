#!/usr/bin/env bash
# Makes the demo tree: make_demo.sh <directory> <varo_demo_settings binary>.
# Settings, netmail and system directories, a thanks template, filelists of
# three systems (plain, zipped and packed with ARJ) and a nodelist user list.
set -euo pipefail
demo=$1
settings_tool=$2
mkdir -p "$demo/netmail" "$demo/system" "$demo/lists" "$demo/nodelist"

cat > "$demo/VARO.MSG" <<'MSG'
Hello %TOfirstNAME%,

thank you for keeping your files open for requests. This request was
sent from %FROMNODE% to %TONODE%.

Greetings, %FROMfirstNAME% %FROMlastNAME%
MSG

# A filelist the way BBS programs print them: name, size, date, description.
filelist() {
    local system=$1
    printf 'Files available for file request at %s\r\n\r\n' "$system"
    printf 'Area 1: Mailer and tosser programs\r\n'
    printf '%s\r\n' \
        'BINK_298.ZIP   214533  03-12-95  BinkleyTerm 2.98, the mailer' \
        'FD_224.ZIP     389120  11-02-94  Frontdoor 2.24 update' \
        'SQUISH12.ZIP   176004  06-30-94  Squish tosser and scanner 1.12' \
        'VARO140.ZIP     98211  01-15-95  VARO 1.40 - file request tool'
    printf '\r\nArea 2: Nodelists\r\n'
    printf '%s\r\n' \
        'NODELIST.Z12   402311  03-24-95  FidoNet nodelist, day 083' \
        'NODEDIFF.A19    22104  03-24-95  FidoNet nodediff, day 083' \
        'POINTS24.ZIP    31877  03-20-95  Pointlist of region 24'
}
filelist "2:240/17 The Boss Node" > "$demo/lists/FILES.TXT"
filelist "2:240/1 Net Hub" > "$demo/lists/HUB240.TXT"
filelist "2:24/0 Region Host" > "$demo/lists/NET24.TXT"
if command -v zip >/dev/null; then
    (cd "$demo/lists" && rm -f HUB240.ZIP && zip -q -j HUB240.ZIP HUB240.TXT && rm HUB240.TXT)
fi
if command -v arj >/dev/null; then
    (cd "$demo/lists" && rm -f NET24.ARJ && arj a -e NET24.ARJ NET24.TXT >/dev/null && rm NET24.TXT)
fi

# The nodelist user list: name padded to the address column, sorted by name.
printf '%s\r\n' \
    'Boss, Bert                               2:240/17' \
    'Hub, Hanna                               2:240/1' \
    'Sysop, Joe                               1:101/202' \
    'Zonecoordinator, Zed                     2:2/0' > "$demo/nodelist/FIDOUSER.LST"

"$settings_tool" "$demo/VARO.SYS" "$demo"
