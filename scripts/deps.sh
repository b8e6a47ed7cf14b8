#!/usr/bin/env bash
# Installs the Debian packages VARO builds, tests and runs with, when missing.
set -euo pipefail
packages=(build-essential cmake libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
          tmux procps man-db crashmail binkd zip unzip arj lhasa nomarch unar arc
          clang libclang-rt-dev)  # the fuzz targets: clang with libFuzzer
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
