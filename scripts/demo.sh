#!/usr/bin/env bash
# Installs only what building and running need, builds VARO (without the
# tests and benchmarks), makes a ready demo setup under demo/ (settings,
# netmail and system directories, a thanks template, filelists) and starts
# VARO on it, with its log beside the settings.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run
build=$top/build-demo
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARO_TESTS=OFF -DVARO_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target varo varo_demo_settings
demo=${VARO_DEMO_DIR:-$top/demo}
"$top/scripts/make_demo.sh" "$demo" "$build/tools/varo_demo_settings"
echo "The demo lives in $demo (netmail in $demo/netmail)."
[ "${1:-}" = "--no-start" ] && exit 0
cd "$demo"  # the file picker starts here; VARO.LOG appears beside VARO.SYS
exec "$build/varo" --settings "$demo/VARO.SYS"
