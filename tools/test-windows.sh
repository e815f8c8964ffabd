#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: an Xvfb display (depth 24 with GLX: Wine's WGL needs both), a
# fresh Wine prefix whose server and services are started here, away from ctest's output pipes (they would
# inherit them and ctest would wait for them), Wine's window manager off (each window's teardown otherwise
# waits a second), its ALSA driver off (no sound card is one warning, not sixteen lines) and a keepalive
# window so that Wine's desktop process is not restarted by every test.
# Usage: tools/test-windows.sh [BUILD_DIR] [CTEST_ARGS...]    (BUILD_DIR: build-win)
#        tools/test-windows.sh [BUILD_DIR] --run COMMAND...   (any command in the same setting)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build-win
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build_dir=$(realpath "$1")
  shift
fi
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver

work=$(mktemp -d /tmp/vellum-wine.XXXXXX)
xvfb_pid=""
keepalive_pid=""
cleanup() {
  [ -n "$keepalive_pid" ] && kill "$keepalive_pid" 2>/dev/null
  WINEPREFIX=$work/prefix $server -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=90
while [ -e /tmp/.X$display-lock ] || [ -e /tmp/.X11-unix/X$display ]; do
  display=$((display + 1))
done
Xvfb :$display -screen 0 1024x768x24 -noreset -nolisten tcp </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e /tmp/.X11-unix/X$display ] && break
  sleep 0.1
done
export DISPLAY=:$display
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv="
mkdir -p "$WINEPREFIX"
$server -p </dev/null >/dev/null 2>&1
$wine wineboot --init </dev/null >/dev/null 2>&1
$wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
$wine "$build_dir/platform/win32/vellum_keepalive.exe" </dev/null >/dev/null 2>&1 &
keepalive_pid=$!

if [ "${1:-}" = --run ]; then
  shift
  "$@"
else
  ctest --test-dir "$build_dir" -j2 --output-on-failure "$@"
fi
