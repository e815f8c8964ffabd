#!/usr/bin/env bash
# Builds vellum for the browser on Debian 12: installs Debian's emscripten (3.1.6), Node.js and npm when
# missing, and Chromium and Firefox (under Xvfb) for the browser tests; builds libmpg123 with emcc from
# Debian's source package into BUILD_DIR/deps (once); installs the browser tests' driver (npm ci in
# tests/web); builds, for this machine, the content generators, the capture tool and the native FixedGL
# pictures the browser tests compare with;
# then builds the page into BUILD_DIR: vellum.html with vellum.js, vellum.wasm and vellum.data.
# Usage: tools/build-web.sh [BUILD_DIR]   (default build-web)
#        ctest --test-dir BUILD_DIR   (the browser tests, label web)
#        tools/serve-web.sh BUILD_DIR  (then open http://localhost:8000/vellum.html)
# VELLUM_HOST_BUILD=DIR uses an existing native build with tests (CI's build/) as it is, instead of
# configuring one in BUILD_DIR/host.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$root/build-web}")
deps=$build_dir/deps
host_dir=${VELLUM_HOST_BUILD:+$(realpath "$VELLUM_HOST_BUILD")}
jobs=${VELLUM_JOBS:-2}
# shellcheck source=tools/debian-source.sh
source "$root/tools/debian-source.sh"

packages=(
  emscripten chromium firefox-esr xvfb xauth cmake ninja-build make pkg-config dpkg-dev xz-utils bzip2 gzip python3
)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
install_missing "${packages[@]}"

# Debian's emscripten runs its JS tools (the optimizer at -O2) with node, which finds Debian's node modules
# (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

mkdir -p "$deps"
build_mpg123 wasm32 emconfigure env CFLAGS=-O2 -- --host=wasm32-unknown-none --with-cpu=generic_fpu \
  --with-audio=dummy --disable-network --disable-ipv6

step "browser test driver (npm ci in tests/web)"
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)

host_targets=(vellum_gen_font vellum_gen_pictures vellum_gen_model vellum_gen_music vellum_fixedgl_feature_tests
  vellum_capture vellum_content fxplug vellum)
if [ -n "$host_dir" ]; then
  step "host tools in $host_dir"
  cmake --build "$host_dir" -j"$jobs" --target "${host_targets[@]}"
else
  host_dir=$build_dir/host
  build_host_tools "$host_dir" -DVELLUM_TESTS=ON -- "${host_targets[@]}"
fi
step "native FixedGL pictures"
pictures=$host_dir/fixedgl-pictures
rm -rf "$pictures"
mkdir -p "$pictures"
VELLUM_FIXEDGL_PICTURES=$pictures "$host_dir/tests/fixedgl/vellum_fixedgl_feature_tests" >"$pictures.log" 2>&1 || {
  tail -n 20 "$pictures.log" >&2
  echo "the native FixedGL feature test failed (whole output in $pictures.log)" >&2
  exit 1
}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
step "vellum for the web"
emcmake cmake -S "$root" -B "$build_dir" -G Ninja -DVELLUM_WEB_DEPS="$deps" \
  -DVELLUM_HOST_TOOLS_DIR="$host_dir/tools/gen" -DVELLUM_NATIVE_FIXEDGL_PICTURES="$pictures" \
  -DVELLUM_NATIVE_CAPTURE="$host_dir/run/vellum_capture" -DVELLUM_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  "${launcher[@]}" >/dev/null
cmake --build "$build_dir" -j"$jobs"
step "done: $build_dir/vellum.html (tools/serve-web.sh $build_dir)"
