#!/usr/bin/env bash
# Cross-builds vellum for Windows on Debian 12: installs the mingw-w64 compilers (posix threads), Wine and
# Xvfb, builds libmpg123, libpng and googletest from Debian's source packages into BUILD_DIR/deps (once),
# builds the content generators for this machine, then configures and builds the project with the toolchain
# file from cmake/toolchains. BUILD_DIR/run ends up holding the programs, the DLLs and the demo's data.
# Usage: tools/build-windows.sh [--i686] [BUILD_DIR]   (BUILD_DIR: build-win, or build-win32 with --i686)
#        tools/test-windows.sh [BUILD_DIR]            (the tests under Wine)
# VELLUM_HOST_BUILD=DIR uses an existing native build (CI's build/) for the generators instead of
# configuring one in BUILD_DIR/host. The 32-bit build is built only: running it would need Wine's i386
# packages.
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
host_dir=${VELLUM_HOST_BUILD:+$(realpath "$VELLUM_HOST_BUILD")}
jobs=${VELLUM_JOBS:-2}
# shellcheck source=tools/debian-source.sh
source "$root/tools/debian-source.sh"

install_missing cmake ninja-build make pkg-config dpkg-dev xz-utils bzip2 \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev \
  wine64 xvfb xauth xdotool x11-utils x11-xserver-utils pulseaudio \
  libgl1 libgl1-mesa-dri libxrandr2 libxcursor1 libxi6 libxinerama1 libxrender1 libxxf86vm1 libxcomposite1

# The upstream tarball of Debian's source package NAME, unpacked into $deps/src/NAME without Debian's
# patches: for a library whose security updates' pieces the archive does not always serve yet, and whose
# patches do not concern a static Windows build.
fetch_upstream() {
  local name=$1 dir=$deps/src
  rm -rf "${dir:?}/$name" "$dir/$name.get"
  mkdir -p "$dir/$name.get" "$dir/$name"
  (cd "$dir/$name.get" && apt-get source -q --tar-only "$name") >/dev/null 2>&1
  tar -xf "$dir/$name.get"/*.orig.tar.* -C "$dir/$name" --strip-components=1
  rm -rf "$dir/$name.get"
}

# A CMake project from Debian's source package NAME (FETCH: fetch_source or fetch_upstream), static, into
# $deps.
build_cmake_dep() {
  local name=$1 fetch=$2
  shift 2
  [ -f "$deps/$name.done" ] && return
  step "$name for $host"
  $fetch "$name"
  local build=$deps/src/$name/build-$host
  logged "$name" cmake -S "$deps/src/$name" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELLUM_WIN_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" "$@"
  logged "$name" cmake --build "$build" -j"$jobs"
  logged "$name" cmake --install "$build"
  touch "$deps/$name.done"
}

# Dear ImGui's core (the panel brings its own renderer and input, so no backend), static, with imgui.pc. Its
# font atlas uses stb_truetype and stb_rect_pack from Debian's libstb, as Debian's libimgui does; here they
# are compiled into imgui_draw.cpp rather than linked from a libstb.
build_imgui() {
  [ -f "$deps/imgui.done" ] && return
  step "Dear ImGui for $host"
  fetch_source imgui
  fetch_source libstb
  local src=$deps/src/imgui obj=$deps/src/imgui/build-$host
  mkdir -p "$obj" "$deps/include/imgui/stb" "$deps/lib/pkgconfig"
  cp "$deps/src/libstb/stb_truetype.h" "$deps/src/libstb/stb_rect_pack.h" "$deps/include/imgui/stb/"
  local objects=()
  for unit in imgui imgui_draw imgui_tables imgui_widgets; do
    logged imgui "$host-g++-posix" -c -O2 -I"$src" -I"$deps/include/imgui" \
      -DIMGUI_STB_RECT_PACK_FILENAME="<stb/stb_rect_pack.h>" \
      -DIMGUI_STB_TRUETYPE_FILENAME="<stb/stb_truetype.h>" "$src/$unit.cpp" -o "$obj/$unit.o"
    objects+=("$obj/$unit.o")
  done
  rm -f "$deps/lib/libimgui.a"
  logged imgui "$host-ar" rcs "$deps/lib/libimgui.a" "${objects[@]}"
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h "$deps/include/imgui/"
  local version
  version=$(sed -n 's/^#define IMGUI_VERSION  *"\([^"]*\)".*/\1/p' "$src/imgui.h")
  sed -e "s|@prefix@|$deps|; s|@libdir@|lib|; s|@includedir@|include/imgui|; s|@version@|$version|" \
    -e '/^Requires: stb/d' "$src/imgui.pc.in" >"$deps/lib/pkgconfig/imgui.pc"
  touch "$deps/imgui.done"
}

# aubio's library, static, with aubio.pc: its C sources compiled directly (its own build is waf) with what
# waf's defaults would find here, less the optional libraries: the FFT is aubio's own (Ooura's) instead of
# fftw3f, no resampling (libsamplerate) and no audio files other than its own WAV reader and writer
# (libsndfile, libav). The beat finder hands it samples only.
build_aubio() {
  [ -f "$deps/aubio.done" ] && return
  step "aubio for $host"
  fetch_upstream aubio
  local src=$deps/src/aubio/src obj=$deps/src/aubio/build-$host
  mkdir -p "$obj" "$deps/include/aubio" "$deps/lib/pkgconfig"
  local defines=(-DHAVE_STDLIB_H=1 -DHAVE_STDIO_H=1 -DHAVE_MATH_H=1 -DHAVE_STRING_H=1 -DHAVE_ERRNO_H=1
    -DHAVE_LIMITS_H=1 -DHAVE_STDARG_H=1 -DHAVE_C99_VARARGS_MACROS=1 -DHAVE_MEMCPY_HACKS=1 -DHAVE_WAVREAD=1
    -DHAVE_WAVWRITE=1 -DHAVE_WIN_HACKS=1)
  local objects=() file name
  # windll.c is the DLL's entry point.
  while IFS= read -r file; do
    name=${file#"$src"/}
    name=${name//\//_}
    logged aubio "$host-gcc-posix" -c -O2 -std=gnu99 -I"$src" "${defines[@]}" "$file" -o "$obj/${name%.c}.o"
    objects+=("$obj/${name%.c}.o")
  done < <(find "$src" -name '*.c' ! -name windll.c | sort)
  rm -f "$deps/lib/libaubio.a"
  logged aubio "$host-ar" rcs "$deps/lib/libaubio.a" "${objects[@]}"
  (cd "$src" && find . -name '*.h' ! -name aubio_priv.h -exec cp --parents {} "$deps/include/aubio/" \;)
  local version
  # shellcheck disable=SC1091
  version=$(. "$deps/src/aubio/VERSION" &&
    echo "$AUBIO_MAJOR_VERSION.$AUBIO_MINOR_VERSION.$AUBIO_PATCH_VERSION")
  cat >"$deps/lib/pkgconfig/aubio.pc" <<PC
prefix=$deps
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: aubio
Description: a library for audio labelling
Version: $version
Libs: -L\${libdir} -laubio
Cflags: -I\${includedir}
PC
  touch "$deps/aubio.done"
}

mkdir -p "$deps"
build_mpg123 "$host" env PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH="" -- --host="$host" \
  --with-audio=win32
build_cmake_dep googletest fetch_source -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
# zlib comes from Debian's mingw-w64 package (libz-mingw-w64-dev).
build_cmake_dep libpng1.6 fetch_upstream -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_BUILD_ZLIB=OFF -DZLIB_LIBRARY=/usr/$host/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$host/include
build_imgui
build_aubio

# The generators, and the native capture tool with its plug-ins and data, which the pictures of the Windows
# build are compared with (tests/windows).
generators=(vellum_gen_font vellum_gen_pictures vellum_gen_model vellum_gen_music vellum_capture fxplug vellum
  vellum_content)
if [ -n "$host_dir" ]; then
  step "content generators in $host_dir"
  cmake --build "$host_dir" -j"$jobs" --target "${generators[@]}"
else
  host_dir=$build_dir/host
  build_host_tools "$host_dir" -DVELLUM_TESTS=OFF -- "${generators[@]}"
fi

step "vellum for $host"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Tests only where they can run: the 32-bit programs cannot here.
tests=ON
[ $arch = x86_64 ] || tests=OFF
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELLUM_WIN_DEPS="$deps" \
  -DVELLUM_HOST_TOOLS_DIR="$host_dir/tools/gen" -DVELLUM_NATIVE_RUN_DIR="$host_dir/run" -DVELLUM_BENCH=OFF \
  -DVELLUM_TESTS=$tests "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j"$jobs"
step "done: $build_dir/run"
