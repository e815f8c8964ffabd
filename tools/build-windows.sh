#!/usr/bin/env bash
# Cross-builds vellum for Windows on Debian 12: installs the mingw-w64 compilers, Wine and Xvfb, builds
# libmpg123 and googletest from Debian's source packages into BUILD_DIR/deps (once), then configures and
# builds the project with the toolchain file from cmake/toolchains.
# Usage: tools/build-windows.sh [--i686] [BUILD_DIR]   (BUILD_DIR: build-win, or build-win32 with --i686)
# The 32-bit build is built only: running it would need Wine's i386 packages.
set -euo pipefail

arch=x86_64
if [ "${1:-}" = --i686 ]; then
  arch=i686
  shift
fi
default_dir="build-win"
[ $arch = x86_64 ] || default_dir="build-win32"
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$root/$default_dir}")
host=$arch-w64-mingw32
toolchain=$root/cmake/toolchains/mingw-w64-$arch.cmake
deps=$build_dir/deps
jobs=${VELLUM_JOBS:-2}

step() { echo "== $* ($(date +%T))"; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Debian's source packages need a deb-src entry; one is derived from the Debian entries when none exists.
add_deb_src() {
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  if grep -qsE '^[[:space:]]*(deb-src|Types:.*deb-src)' "${lists[@]}"; then
    return 1
  fi
  local out=/etc/apt/sources.list.d/vellum-deb-src
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee $out.sources >/dev/null
  else
    grep -hsE '^[[:space:]]*deb[[:space:]].*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' | $sudo tee $out.list >/dev/null
  fi
  echo "added a deb-src entry: $(ls $out.*)"
}

install_packages() {
  local packages=(
    cmake ninja-build make pkg-config dpkg-dev xz-utils bzip2
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    wine64 xvfb xauth xdotool x11-utils x11-xserver-utils pulseaudio
    # What Wine loads at run time for windows, WGL and display modes.
    libgl1 libgl1-mesa-dri libxrandr2 libxcursor1 libxi6 libxinerama1 libxrender1 libxxf86vm1 libxcomposite1
  )
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if add_deb_src || [ ${#missing[@]} -gt 0 ] || ! compgen -G '/var/lib/apt/lists/*_Sources*' >/dev/null; then
    step "apt-get update"
    $sudo apt-get update -q
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    step "apt-get install ${missing[*]}"
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  return 0
}

# Unpacks Debian's source package NAME, with Debian's patches applied, into $deps/src/NAME. --tar-only,
# --diff-only and --dsc-only each fetch one piece: a plain "apt-get source" stops on an upstream signature
# file that the archive does not serve.
fetch_source() {
  local name=$1 dir=$deps/src
  rm -rf "${dir:?}/$name" "$dir/$name.get"
  mkdir -p "$dir/$name.get"
  (cd "$dir/$name.get" &&
    apt-get source -q --tar-only "$name" &&
    apt-get source -q --diff-only "$name" &&
    apt-get source -q --dsc-only "$name") >/dev/null
  (cd "$dir/$name.get" && dpkg-source -q -x --no-check ./*.dsc "$dir/$name") >/dev/null
  rm -rf "$dir/$name.get"
}

# Runs a command with its output in $deps/NAME.log, shown (its end) only when the command fails.
logged() {
  local log=$deps/$1.log
  shift
  "$@" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "failed: $* (whole output in $log)" >&2
    exit 1
  }
}

# The decoder library only: the player programs and the other libraries would take minutes more. A stamp
# marks a finished install, so an interrupted one is done again.
build_mpg123() {
  [ -f "$deps/mpg123.done" ] && return
  step "libmpg123 for $host"
  fetch_source mpg123
  local build=$deps/src/mpg123/build-$host
  mkdir -p "$build"
  cd "$build"
  logged mpg123 env PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" \
    ../configure --host="$host" --prefix="$deps" --with-audio=win32 --enable-static --disable-shared \
    --disable-modules
  logged mpg123 make -j"$jobs" src/libmpg123/libmpg123.la
  logged mpg123 make install-libLTLIBRARIES lib_LTLIBRARIES=src/libmpg123/libmpg123.la
  logged mpg123 make install-includeHEADERS install-nodist_includeHEADERS \
    nodist_include_HEADERS=src/libmpg123/mpg123.h
  logged mpg123 make install-pkgconfigDATA pkgconfig_DATA=libmpg123.pc
  cd "$root"
  touch "$deps/mpg123.done"
}

build_googletest() {
  [ -f "$deps/googletest.done" ] && return
  step "googletest for $host"
  fetch_source googletest
  local build=$deps/src/googletest/build-$host
  logged googletest cmake -S "$deps/src/googletest" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELLUM_WIN_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_GMOCK=ON
  logged googletest cmake --build "$build" -j"$jobs"
  logged googletest cmake --install "$build"
  touch "$deps/googletest.done"
}

# The demo's data comes from generators that run here, so they are built for this machine first.
build_generators() {
  step "content generators for this machine"
  "$root/tools/install-deps.sh"
  cmake -S "$root" -B "$build_dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUM_TESTS=OFF \
    -DVELLUM_BENCH=OFF >/dev/null
  cmake --build "$build_dir/host" -j"$jobs" --target vellum_gen_font vellum_gen_pictures vellum_gen_model \
    vellum_gen_music
}

install_packages
mkdir -p "$deps"
build_mpg123
build_googletest
build_generators
step "vellum for $host"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELLUM_WIN_DEPS="$deps" \
  -DVELLUM_HOST_TOOLS_DIR="$build_dir/host/tools/gen" -DVELLUM_BENCH=OFF "${launcher[@]}"
cmake --build "$build_dir" -j"$jobs"
step "done: $build_dir"
