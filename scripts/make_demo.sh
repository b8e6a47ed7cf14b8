#!/usr/bin/env bash
# Makes the demo tree: make_demo.sh <directory> <varo_demo_settings binary>.
set -euo pipefail
demo=$1
settings_tool=$2
mkdir -p "$demo/netmail" "$demo/system" "$demo/lists"
cat > "$demo/VARO.MSG" <<'MSG'
Hello %TOfirstNAME%,

thank you for keeping your files open for requests. This request was
sent from %FROMNODE% to %TONODE%.

Greetings, %FROMfirstNAME% %FROMlastNAME%
MSG
"$settings_tool" "$demo/VARO.SYS" "$demo"
