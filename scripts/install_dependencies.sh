#!/usr/bin/env bash
# Installs what building, testing and benchmarking tessiro needs on Debian 12.
set -euo pipefail
packages=(cmake g++ make pkg-config libseqan2-dev zlib1g-dev libdeflate-dev libhts-dev googletest libgtest-dev libgmock-dev
    bcftools tabix samtools clang libclang-rt-14-dev python3-matplotlib)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
