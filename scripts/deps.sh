#!/usr/bin/env bash
# Installs the Debian packages VARO needs, when missing:
#   deps.sh run    building and running: compiler, CMake, ncursesw, the
#                  unpackers (and zip and arj, which make the demo's archives)
#   deps.sh test   all of that, and what the tests, benchmarks and fuzz
#                  targets use: GoogleTest, Google Benchmark, tmux, crashmail,
#                  binkd, arc, clang with libFuzzer
set -euo pipefail
run=(build-essential cmake libncurses-dev zip unzip arj lhasa nomarch unar)
test=(libgtest-dev libgmock-dev libbenchmark-dev tmux procps man-db crashmail binkd arc
      clang libclang-rt-dev)
case "${1:-}" in
    run) packages=("${run[@]}") ;;
    test) packages=("${run[@]}" "${test[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
