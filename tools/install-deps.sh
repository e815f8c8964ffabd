#!/usr/bin/env bash
# Installs what building, running and testing vellum needs on Debian 12 (run as root or with sudo).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libmpg123-dev libepoxy-dev libglu1-mesa-dev libgl-dev libegl-dev libx11-dev libxrandr2
  libgl1-mesa-dri libegl-mesa0 libgles2 libmp3lame-dev libpng-dev libaubio-dev libimgui-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  lame ffmpeg sox xvfb xauth xdotool x11-utils x11-apps x11-xserver-utils pulseaudio python3
  slurm-wlm munge
)
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${TMPDIR:-/tmp} # what debian-source.sh builds into; nothing here
# shellcheck source=tools/debian-source.sh
source "$root/tools/debian-source.sh"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The build fetches musl's source package (maths/): apt needs a deb-src entry and its source lists.
if add_deb_src || [ ${#missing[@]} -gt 0 ] || ! compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null; then
  $sudo apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get install -y -q "${missing[@]}"
fi
