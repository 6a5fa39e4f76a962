#!/usr/bin/env bash
# Installs the Debian 12 packages that the runtime, its tools and its tests need, when any is missing.
set -euo pipefail

packages=(
    g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libtiff-dev zlib1g-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libopenal-dev
    libpython3.11-dev libpython3-dev python3-fissix
    fonts-liberation fonts-dejavu-core xvfb xauth help2man
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
