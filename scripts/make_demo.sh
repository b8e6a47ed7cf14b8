#!/usr/bin/env bash
# Makes the demo tree: make_demo.sh <directory> <varo_demo_settings binary>.
# Settings, netmail and system directories, a thanks template, filelists of
# four systems (plain, zipped and packed with ARJ, one in UTF-8; an old and a
# new one of the hub) and a nodelist user list.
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

# A filelist the way BBS programs print them: name, size, date, description;
# the lines after the system's name are added to its mailer area.
filelist() {
    local system=$1
    shift
    printf 'Files available for file request at %s\r\n\r\n' "$system"
    printf 'Area 1: Mailer and tosser programs\r\n'
    printf '%s\r\n' \
        'BINK_298.ZIP   214533  03-12-95  BinkleyTerm 2.98, the mailer' \
        'FD_224.ZIP     389120  11-02-94  Frontdoor 2.24 update' \
        'SQUISH12.ZIP   176004  06-30-94  Squish tosser and scanner 1.12' \
        'VARO140.ZIP     98211  01-15-95  VARO 1.40 - file request tool' \
        "$@"
    printf '\r\nArea 2: Nodelists\r\n'
    printf '%s\r\n' \
        'NODELIST.Z12   402311  03-24-95  FidoNet nodelist, day 083' \
        'NODEDIFF.A19    22104  03-24-95  FidoNet nodediff, day 083' \
        'POINTS24.ZIP    31877  03-20-95  Pointlist of region 24'
}
filelist "2:240/17 The Boss Node" > "$demo/lists/FILES.TXT"
# The hub's list of last week, and this week's with three new files:
# Request > Filelists, HUB240.ZIP as the new list and HUB240.OLD as the old.
filelist "2:240/1 Net Hub" > "$demo/lists/HUB240.OLD"
filelist "2:240/1 Net Hub" \
    'BINKD10.ZIP    301442  03-28-95  binkd 1.0, the mailer over TCP/IP' \
    'IFCICO30.ZIP   266001  03-29-95  ifcico 3.0 for Unix systems' \
    'CRASHM12.ZIP   120377  03-30-95  CrashMail II 1.2 tosser' > "$demo/lists/HUB240.TXT"
filelist "2:24/0 Region Host" > "$demo/lists/NET24.TXT"
# A list as a Linux system writes it, in UTF-8: the umlauts show, the names
# that CP437 holds can be requested, the Cyrillic one cannot.
printf '%s\r\n' \
    'Files at 2:240/33 Köln Süd, in UTF-8' \
    '' \
    'CAFÉ.ZIP       12034  03-20-95  Grüße aus dem Café' \
    'ÜBER.TXT        2210  03-21-95  Über diese Box' \
    'КНИГА.ZIP      40511  03-22-95  Книга: a name CP437 cannot hold' \
    'PLAIN.ZIP       9120  03-23-95  A plain ASCII name, 5 € per hour' > "$demo/lists/KOELN.TXT"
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
