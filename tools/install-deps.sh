#!/usr/bin/env bash
# Installs what building, running and testing vellum needs on Debian 12 (run as root or with sudo).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libmpg123-dev libepoxy-dev libglu1-mesa-dev libgl-dev libegl-dev libx11-dev libxrandr2
  libgl1-mesa-dri libegl-mesa0 libgles2 libmp3lame-dev libpng-dev libaubio-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  lame ffmpeg sox xvfb xauth xdotool x11-utils x11-xserver-utils python3
  slurm-wlm munge
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
