#!/usr/bin/env bash
# One end-to-end scenario of the Windows program under Wine, in a copy of the run directory; run inside the
# setting tools/test-windows.sh makes (its X display, Wine prefix and server).
# Usage: e2e.sh <scenario> <run-dir>
set -euo pipefail
scenario=$1
run_dir=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/vellum-win-e2e-XXXXXX)
pid=""
holder=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  # A run that died in 800 x 600 leaves the display so; the next scenario starts from the user's mode.
  xrandr -s 1024x768 >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
cp "$run_dir"/*.exe "$run_dir"/*.dll "$run_dir"/*.tga "$run_dir"/gubbe.myformat "$run_dir"/sync.nsk .
cp "$run_dir"/*.mp3 .

fail() {
  echo "windows e2e $scenario: $*" >&2
  cat err.txt >&2 2>/dev/null || true
  exit 1
}
mode() { xrandr 2>/dev/null | grep -o 'current [0-9]* x [0-9]*' || echo "no randr"; }

# Starts the program; returns once its window is visible (Wine's first window may take a while).
start() {
  # VELLUM_FRAMES: the program reports its first frame (and would end after that many).
  VELLUM_FRAMES=1000000 $wine ./vellum_2.exe "$@" >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended before showing its window"
    sleep 0.1
  done
  fail "no visible window within 30 s"
}

# Waits up to $1 seconds for the program to end; its exit code lands in $code.
wait_exit() {
  local deadline=$(($(date +%s) + $1))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(date +%s)" -lt $deadline ] || fail "still running after $1 s"
    sleep 0.1
  done
  code=0
  wait "$pid" || code=$?
  pid=""
}

first_frame() {
  for _ in $(seq 150); do
    grep -q "first frame presented" err.txt && return 0
    sleep 0.1
  done
  fail "no first frame within 15 s"
}

escape() {
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null || xdotool key Escape
  wait_exit 10
}

case $scenario in
escape)
  # Xvfb offers only its own size: 800 x 600 is added for the run, held while the helper lives.
  exec 3> >(python3 "$here/../support/offer_800x600.py" >holder.txt 2>&1)
  holder=$!
  for _ in $(seq 50); do grep -q ready holder.txt 2>/dev/null && break; sleep 0.1; done
  xrandr | grep -q '^ *800x600 ' || fail "could not offer 800 x 600 besides $(mode)"
  before=$(mode)
  start
  first_frame
  [ "$(mode)" = "current 800 x 600" ] || fail "display mode not switched: $before -> $(mode)"
  escape
  [ "$code" -eq 0 ] || fail "exit code $code after Escape"
  [ "$(mode)" = "$before" ] || fail "display mode not restored: $before -> $(mode)"
  ;;
missing-script)
  rm sync.nsk
  # The box's text is not readable through X: Wine's message-box trace names it.
  WINEDEBUG=-all,trace+msgbox $wine ./vellum_2.exe >out.txt 2>err.txt &
  pid=$!
  box=""
  for _ in $(seq 300); do
    box=$(xdotool search --name '^vellum$' 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    kill -0 "$pid" 2>/dev/null || fail "ended without a box"
    sleep 0.1
  done
  [ -n "$box" ] || fail "no box within 30 s"
  sleep 0.3
  xdotool windowfocus --sync "$box" key Return
  wait_exit 10
  [ "$code" -eq 1 ] || fail "exit code $code without sync.nsk (1 expected)"
  grep -q 'MSGBOX_OnInit L"Cannot open file sync.nsk"' err.txt || fail "the box did not say \"Cannot open file sync.nsk\""
  ;;
missing-plugin)
  rm fxplug.dll
  start
  first_frame
  escape
  [ "$code" -eq 0 ] || fail "exit code $code without fxplug.dll"
  ;;
screenshot)
  start
  first_frame
  sleep 1
  xdotool windowfocus --sync "$window" key F12 2>/dev/null || xdotool key F12
  for _ in $(seq 100); do [ "$(stat -c %s bmp1.bmp 2>/dev/null || echo 0)" -ge 1920054 ] && break; sleep 0.1; done
  sleep 0.2
  escape
  [ "$code" -eq 0 ] || fail "exit code $code"
  [ "$(stat -c %s bmp1.bmp 2>/dev/null || echo 0)" -eq 1920054 ] || fail "bmp1.bmp is not a whole 800 x 600 picture"
  # A drawn frame, not a cleared screen: many colours.
  colours=$(python3 -c '
import sys
data = open("bmp1.bmp", "rb").read()[54:]
print(len({data[i:i + 3] for i in range(0, len(data), 4)}))')
  [ "$colours" -ge 100 ] || fail "bmp1.bmp holds $colours colours: not a drawn frame"
  ;;
*)
  fail "no such scenario"
  ;;
esac
echo "windows e2e $scenario: passed"
