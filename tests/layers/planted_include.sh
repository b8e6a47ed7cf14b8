#!/usr/bin/env bash
# The layer check itself: the real tree passes, and a tree with one include
# planted to point up (a platform header using the app's) is refused.
set -euo pipefail
top=${VARO_TEST_SOURCE:-$(cd "$(dirname "$0")/../.." && pwd)}
check=$top/scripts/check_layers.sh
"$check" "$top/src"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/app" "$tree/ui/terminal"
printf '#include "platform/files.h"\n' >"$tree/app/run.h"
printf '#include "ui/screen.h"\n' >"$tree/ui/terminal/key_parser.h"
"$check" "$tree" >/dev/null || { echo "a tree of downward includes was refused"; exit 1; }
printf '#pragma once\n#include "app/run.h"\n' >"$tree/platform/files.h"
if output=$("$check" "$tree"); then
    echo "the planted upward include was not found"
    exit 1
fi
grep -q 'platform/files.h includes app/run.h: app lies above platform' <<<"$output"
printf '#include "ui/terminal/key_parser.h"\n' >"$tree/platform/files.h"
! "$check" "$tree" >/dev/null
echo "the planted upward includes are refused"
