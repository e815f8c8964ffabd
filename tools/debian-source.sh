# shellcheck shell=bash
# Shared by the cross builds (tools/build-web.sh, tools/build-windows.sh): Debian packages, Debian's source
# packages, libmpg123 built from its source package, and the host tools the demo's data comes from.
# Sourced, not run; the caller has set -euo pipefail, $root (the repository) and $deps (where dependencies
# are installed).
: "${root:?}" "${deps:?}"

step() { echo "== $* ($(date +%T))"; }

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Debian's source packages need a deb-src entry; one is derived from the Debian entries when none exists.
# True when it added one.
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

# Installs those of the named packages that are missing (without recommends), with the package lists
# brought up to date first when a deb-src entry was added or the source lists were never fetched.
install_missing() {
  local missing=()
  for p in "$@"; do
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
    apt-get source -q --dsc-only "$name") >/dev/null 2>&1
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

# build_mpg123 LABEL [WRAPPER...] -- CONFIGURE_ARGS...: the decoder library only, static, into $deps (the
# player programs and the other libraries would take minutes more). WRAPPER runs configure: "env VAR=..."
# for a cross compiler, emconfigure for the browser. A stamp marks a finished install, so an interrupted
# one is done again.
build_mpg123() {
  local label=$1
  shift
  local wrapper=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    wrapper+=("$1")
    shift
  done
  shift
  [ -f "$deps/mpg123.done" ] && return
  step "libmpg123 for $label"
  fetch_source mpg123
  local build=$deps/src/mpg123/build-$label
  mkdir -p "$build"
  (
    cd "$build" || exit 1
    logged mpg123 "${wrapper[@]}" ../configure --prefix="$deps" --enable-static --disable-shared \
      --disable-modules "$@"
    logged mpg123 make -j"${jobs:-2}" src/libmpg123/libmpg123.la
    logged mpg123 make install-libLTLIBRARIES lib_LTLIBRARIES=src/libmpg123/libmpg123.la
    logged mpg123 make install-includeHEADERS install-nodist_includeHEADERS \
      nodist_include_HEADERS=src/libmpg123/mpg123.h
    logged mpg123 make install-pkgconfigDATA pkgconfig_DATA=libmpg123.pc
  )
  touch "$deps/mpg123.done"
}

# build_host_tools DIR [CMAKE_ARGS...] -- TARGETS...: the named targets of the project built for this
# machine in DIR (the content generators the demo's data comes from, and whatever else runs here).
build_host_tools() {
  local dir=$1
  shift
  local args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
  done
  shift
  step "host tools: $*"
  "$root/tools/install-deps.sh"
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUM_BENCH=OFF "${launcher[@]}" \
    "${args[@]}" >/dev/null
  cmake --build "$dir" -j"${jobs:-2}" --target "$@"
}
