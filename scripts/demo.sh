#!/usr/bin/env bash
# Installs what is needed, builds VARO, makes a ready demo setup under demo/
# (settings, netmail and system directories, a thanks template) and starts
# VARO on it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target varo varo_demo_settings
demo=${VARO_DEMO_DIR:-$top/demo}
"$top/scripts/make_demo.sh" "$demo" "$top/build/tools/varo_demo_settings"
echo "The demo lives in $demo (netmail in $demo/netmail)."
[ "${1:-}" = "--no-start" ] && exit 0
VARO_SYS="$demo/VARO.SYS" exec "$top/build/varo"
