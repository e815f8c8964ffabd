#!/usr/bin/env bash
# One end-to-end scenario of the Windows program under Wine, in a copy of the run directory; run inside the
# setting tools/test-windows.sh makes (its X display, Wine prefix and server).
# Usage: e2e.sh <scenario> <run-dir> [<crashing-plugin.dll>]
set -euo pipefail
scenario=$1
run_dir=$(realpath "$2")
crashing_plugin=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
wine=/usr/lib/wine/wine64
work=$(mktemp -d /tmp/vellum-win-e2e-XXXXXX)
pid=""
holder=""
cleanup() {
  # Either may have ended already (a failed kill must not turn a passed scenario into a failure).
  [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
  [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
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
# The mode $1 back within 5 s: the restore reaches the X server through Wine's driver, and on a loaded
# machine it was seen to land after the program had gone.
mode_back_to() {
  for _ in $(seq 50); do [ "$(mode)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# Xvfb offers only its own size: 800 x 600 is added for the run, held while the helper lives.
offer_800x600() {
  exec 3> >(python3 "$here/../support/offer_800x600.py" >holder.txt 2>&1)
  holder=$!
  for _ in $(seq 50); do grep -q ready holder.txt 2>/dev/null && break; sleep 0.1; done
  xrandr | grep -q '^ *800x600 ' || fail "could not offer 800 x 600 besides $(mode)"
}

# The box's text is not readable through X: Wine's message-box trace (in $1) names it. Waits for the box,
# takes it away with Return and waits for its program ($pid) to end.
answer_box() {
  local box=""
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
}

# The program started (relative to the working folder): the run directory's copy unless a scenario moves it.
program=./vellum_2.exe

# Starts the program; returns once its window is visible (Wine's first window may take a while).
start() {
  # VELLUM_FRAMES: the program reports its first frame (and would end after that many).
  VELLUM_FRAMES=1000000 $wine "$program" "$@" >out.txt 2>err.txt &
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

# A whole run: start, first frame, Escape, exit status 0.
play_to_escape() {
  start
  first_frame
  escape
  [ "$code" -eq 0 ] || fail "exit code $code after Escape"
}

case $scenario in
escape)
  offer_800x600
  before=$(mode)
  start
  first_frame
  [ "$(mode)" = "current 800 x 600" ] || fail "display mode not switched: $before -> $(mode)"
  escape
  [ "$code" -eq 0 ] || fail "exit code $code after Escape"
  mode_back_to "$before" || fail "display mode not restored: $before -> $(mode)"
  # The log beside the program holds what stderr got.
  grep -q "first frame presented" vellum_2.log || fail "vellum_2.log beside the program lacks the run's lines"
  ;;
alt-f4 | close)
  offer_800x600
  before=$(mode)
  start
  first_frame
  if [ "$scenario" = alt-f4 ]; then
    xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || xdotool key alt+F4
  else
    python3 "$here/close_window.py" "$window" # as a window manager's close button asks
  fi
  wait_exit 10
  [ "$code" -eq 0 ] || fail "exit code $code after $scenario"
  mode_back_to "$before" || fail "display mode not restored: $before -> $(mode)"
  ;;
crash)
  # dllinit runs with the display mode switched; the crash must give it back and be named.
  cp "$crashing_plugin" fxplug.dll
  offer_800x600
  before=$(mode)
  $wine ./vellum_2.exe >out.txt 2>err.txt &
  pid=$!
  wait_exit 30
  [ "$code" -ne 0 ] || fail "exit code 0 after a crash"
  said='crashed: exception 0xC0000005 at [0-9A-Fa-fx]* in fxplug.dll; the display mode is restored'
  grep -q "$said" err.txt || fail "stderr does not say that it crashed in fxplug.dll"
  grep -q "$said" vellum_2.log || fail "vellum_2.log does not say that it crashed"
  mode_back_to "$before" || fail "display mode not restored after the crash: $before -> $(mode)"
  ;;
second-start)
  offer_800x600
  before=$(mode)
  start
  first_frame
  first=$pid
  WINEDEBUG=-all,trace+msgbox $wine ./vellum_2.exe >out2.txt 2>err2.txt &
  pid=$!
  answer_box
  [ "$code" -eq 1 ] || fail "exit code $code of the second start (1 expected)"
  grep -q 'MSGBOX_OnInit L"The show is already running."' err2.txt || {
    cat err2.txt >&2
    fail "the second start's box did not say \"The show is already running.\""
  }
  pid=$first
  kill -0 "$pid" 2>/dev/null || fail "the first run ended with the second"
  [ "$(mode)" = "current 800 x 600" ] || fail "the second start changed the first's display mode: $(mode)"
  escape
  [ "$code" -eq 0 ] || fail "exit code $code after Escape"
  mode_back_to "$before" || fail "display mode not restored: $before -> $(mode)"
  grep -q "first frame presented" vellum_2.log || fail "the second start replaced the first's vellum_2.log"
  ;;
log-elsewhere)
  # A log that cannot be made beside the program (here a folder holds its name) goes to the user's data.
  mkdir vellum_2.log
  play_to_escape
  grep -q "cannot be written; this run's log is C:.*vellum.vellum_2.log" err.txt || fail "not said where the log went"
  log=$(find "$WINEPREFIX/drive_c/users" -path '*/vellum/vellum_2.log' | head -n 1)
  grep -q "first frame presented" "$log" 2>/dev/null || fail "no log in the user's local data ($log)"
  ;;
missing-script)
  rm sync.nsk
  WINEDEBUG=-all,trace+msgbox $wine ./vellum_2.exe >out.txt 2>err.txt &
  pid=$!
  answer_box
  [ "$code" -eq 1 ] || fail "exit code $code without sync.nsk (1 expected)"
  grep -q 'MSGBOX_OnInit L"Cannot open file sync.nsk"' err.txt || fail "the box did not say \"Cannot open file sync.nsk\""
  ;;
missing-plugin)
  rm fxplug.dll
  play_to_escape
  # Where a viewer who double-clicked finds it: the log beside the program.
  grep -qi "plugin: cannot load fxplug" vellum_2.log || fail "vellum_2.log does not name the missing plug-in"
  ;;
non-ascii-folder)
  # The programs and plug-ins in a folder whose name the ANSI code page cannot hold, run from another: the
  # plug-ins are found beside the program only, and the log is written there.
  folder="$work/日本 ü"
  mkdir "$folder" data
  mv ./*.exe ./*.dll "$folder"/
  mv ./*.tga gubbe.myformat sync.nsk ./*.mp3 data/
  cd data
  program="$folder/vellum_2.exe"
  play_to_escape
  ! grep -q "plugin:" err.txt || fail "a plug-in was not found beside the program"
  grep -q "first frame presented" "$folder/vellum_2.log" || fail "no vellum_2.log beside the program"
  $wine "$folder/vellum_capture.exe" --time 1000 --out pictures >out.txt 2>err.txt || fail "the capture failed"
  ! grep -q "plugin:" err.txt || fail "the capture did not find a plug-in beside it"
  [ -s pictures/000000.png ] || fail "the capture wrote no picture"
  ;;
subsystem)
  # A program of the windows subsystem (2) opens no console window beside the show; a console one (3) does.
  subsystem=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
pe, = struct.unpack_from("<I", data, 0x3C)
print(struct.unpack_from("<H", data, pe + 24 + 68)[0])' vellum_2.exe)
  [ "$subsystem" = 2 ] || fail "vellum_2.exe is of subsystem $subsystem, not the windows subsystem (2)"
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
edit-panel)
  # The timeline panel (F2) in --edit: a dot dragged by one beat with the mouse, Ctrl+S, and the file changed
  # in that one line. The grid file holds the beat: 125 BPM from 0.
  cp "$here/../support/edit-panel.nsk" sync.nsk
  printf 'bpm 125\nphase 0\n' >sync.nsk.grid
  cp sync.nsk original.nsk
  start --edit
  first_frame
  # Wine draws the frame itself: the client area is the X window of that size inside the top-level one.
  client=$(xwininfo -children -id "$window" |
    sed -n 's/^ *\(0x[0-9a-f]*\) .*: ( *[0-9+-]* *[0-9+-]*) *800x600+.*/\1/p' | head -n 1)
  [ -n "$client" ] || client=$window
  xdotool windowfocus --sync "$window" key space F2 2>/dev/null || xdotool key space F2
  sleep 1
  # The panel's layout (panel/TimelinePanel.h): 260 px high at the bottom, 4 px padding, 100 px of labels,
  # an 18 px ruler, 16 px rows (the part, then channel 1); the view shows 0 to 20 s across 692 px.
  x_of() { python3 -c "print(round(104 + $1 / 2000 * 692))"; }
  row=$((600 - 260 + 4 + 18 + 16 + 8))
  lines=$(wc -l <err.txt)
  from=$(x_of 48) to=$(x_of 96)
  xdotool mousemove --window "$client" "$from" $row; sleep 0.2
  xdotool mousedown 1; sleep 0.3
  xdotool mousemove --window "$client" $(((from + to) / 2)) $row; sleep 0.3
  xdotool mousemove --window "$client" "$to" $row; sleep 0.3
  xdotool mouseup 1; sleep 0.5
  await_line() {
    for _ in $(seq 100); do
      tail -n +"$((lines + 1))" err.txt | grep -q "$1" && return 0
      sleep 0.1
    done
    fail "no \"$1\" within 10 s"
  }
  await_line "edit: timeline: moved"
  cmp -s sync.nsk original.nsk || fail "the file changed before Ctrl+S"
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk"
  changes() { diff original.nsk sync.nsk || true; }
  changed=$(changes | grep -c '^[<>]' || true)
  [ "$changed" -eq 2 ] || { changes >&2; fail "the save changed $changed lines, not one each way"; }
  changes | grep -q '^> \*DOT { \*FRAME 96 \*QUANTITY 1 \*VALUE 1 300 }$' ||
    { changes >&2; fail "the dot did not move by one beat"; }
  escape
  [ "$code" -eq 0 ] || fail "exit code $code after Escape"
  ;;
*)
  fail "no such scenario"
  ;;
esac
echo "windows e2e $scenario: passed"
