#!/usr/bin/env bash
# Packs the Windows build's demo into dist/vellum-win64.zip: vellum_2.exe, fxplug.dll, vellum.dll, the data and
# a README.txt, in one folder vellum-win64/. The programs must need nothing but Windows' own DLLs; that is
# checked first. The shipped programs are stripped; the build folder's keep their symbols.
# Usage: tools/package-windows.sh [--test] [BUILD_DIR]   (BUILD_DIR: build-win, as tools/build-windows.sh made it)
# --test then unpacks the zip into a new folder, checks that its programs are stripped, and runs the demo there under Wine in a new, empty prefix and
# an X server of its own, twice: with a PulseAudio null sink as its sound device, and with no sound server.
# Each time it must show its window, draw a frame (F12 writes it to bmp1.bmp) and end with status 0 on
# Escape; with the device it plays its music there (no "audio:" warning), without one it says so once (and
# in vellum_2.log beside it).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

fail() {
  echo "package-windows: $*" >&2
  exit 1
}

# The unpacked programs carry no symbol table and no debugging sections.
check_stripped() {
  local folder=$1 f
  for f in "${programs[@]}"; do
    if $objdump -h "$folder/$f" | grep -q ' \.debug_'; then fail "$f is shipped with its debugging sections"; fi
    if [ "$($objdump -t "$folder/$f" | grep -c '^\[')" -ne 0 ]; then fail "$f is shipped with its symbol table"; fi
  done
  echo "package-windows: the shipped programs are stripped ($(du -ch "${programs[@]/#/$folder/}" | tail -n 1 | cut -f1) together)"
}

# One run of the demo in an unpacked package, from its folder as a double click would: window, a drawn frame
# (F12), Escape, exit status 0. $1: "sound" (the null sink is there: no "audio:" warning) or "silent" (no
# sound server: exactly one).
run_demo() {
  local mode=$1 folder=$2 work=$3 window="" code=0 colours
  cd "$folder"
  rm -f bmp1.bmp
  if [ "$mode" = silent ]; then
    PULSE_SERVER=unix:$work/none "$wine" ./vellum_2.exe </dev/null >"$work/out.txt" 2>"$work/err.txt" &
  else
    "$wine" ./vellum_2.exe </dev/null >"$work/out.txt" 2>"$work/err.txt" &
  fi
  pid=$!
  show_err() { sed 's/^/  /' "$work/err.txt" >&2; }
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || {
    show_err
    fail "$mode: no window within 30 s"
  }
  sleep 1
  xdotool windowfocus --sync "$window" key F12
  # The whole picture: 800 x 600 at 32 bits and its headers.
  for _ in $(seq 150); do
    [ "$(stat -c %s bmp1.bmp 2>/dev/null || echo 0)" -ge 1920054 ] && break
    sleep 0.1
  done
  [ "$(stat -c %s bmp1.bmp 2>/dev/null || echo 0)" -ge 1920054 ] || {
    show_err
    fail "$mode: no frame: F12 wrote no 800 x 600 bmp1.bmp within 15 s"
  }
  # A drawn frame, not a cleared screen: the show opens on a picture of many colours.
  colours=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
print(len(set(data[i:i + 3] for i in range(offset, len(data) - 3, 4))))' bmp1.bmp)
  [ "$colours" -ge 100 ] || {
    show_err
    fail "$mode: bmp1.bmp holds $colours colours: no frame was drawn"
  }
  xdotool windowfocus --sync "$window" key Escape
  for _ in $(seq 100); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then
    show_err
    fail "$mode: still running 10 s after Escape"
  fi
  wait $pid || code=$?
  [ $code -eq 0 ] || {
    show_err
    fail "$mode: exit status $code after Escape"
  }
  local warnings
  warnings=$(grep -c '^audio:' "$work/err.txt" || true)
  if [ "$mode" = sound ] && [ "$warnings" -ne 0 ]; then
    show_err
    fail "sound: the demo played silently though a sound device was there"
  fi
  if [ "$mode" = silent ] && [ "$warnings" -ne 1 ]; then
    show_err
    fail "silent: $warnings \"audio:\" warnings without a sound device instead of one"
  fi
  if [ "$mode" = silent ] && ! grep -q '^audio: no output device' vellum_2.log; then
    fail "silent: vellum_2.log beside the program does not say that there is no sound device"
  fi
  echo "package-windows: $mode: the unpacked demo showed its window, drew a frame ($colours colours in bmp1.bmp)"
  echo "  and ended with 0 on Escape; its stderr (Wine's own ALSA lines aside):"
  grep -v '^ALSA lib' "$work/err.txt" | sed 's/^/    /' || true
}

# The unpacked package in a new, empty prefix: called by --test below inside its own X server and sound
# server.
run_unpacked() {
  local folder=$1 work=$2
  export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
  # No Mono or Gecko installers (their dialogs would wait for a click), no menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX"
  # Whatever happens, nothing of this prefix outlives the test.
  pid=""
  trap '[ -z "$pid" ] || kill $pid 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT
  # The server and the services the prefix starts are kept away from the caller's pipes.
  "$wineserver" -p </dev/null >/dev/null 2>&1
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  run_demo sound "$folder" "$work"
  run_demo silent "$folder" "$work"
}

if [ "${1:-}" = --run-unpacked ]; then
  run_unpacked "$2" "$3"
  exit 0
fi

test_package=false
if [ "${1:-}" = --test ]; then
  test_package=true
  shift
fi
build_dir=$(realpath -m "${1:-$root/build-win}")
run=$build_dir/run
zip_file=$root/dist/vellum-win64.zip
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip

if ! command -v zip >/dev/null || ! command -v unzip >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get install -y -q --no-install-recommends zip unzip
fi

# What goes in: the program, its plug-ins and the demo's data (not the tools, nor what runs left behind).
programs=(vellum_2.exe fxplug.dll vellum.dll)
data=(sync.nsk "Mona Vesper - Paper Kite - CD Version.mp3" gubbe.myformat)
for f in "${programs[@]}" "${data[@]}"; do
  [ -f "$run/$f" ] || fail "$run/$f is missing (build with tools/build-windows.sh first)"
done
shopt -s nullglob
pictures=("$run"/*.tga)
[ ${#pictures[@]} -gt 0 ] || fail "no pictures (*.tga) in $run"

# A DLL of the compiler's run time (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) is not on a Windows machine.
for f in "${programs[@]}"; do
  imports=$($objdump -p "$run/$f" | sed -n 's/^[[:space:]]*DLL Name: //p')
  if grep -qi '^lib' <<<"$imports"; then
    fail "$f needs $(grep -i '^lib' <<<"$imports" | tr '\n' ' ')(link it with -static)"
  fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder=$stage/vellum-win64
mkdir -p "$folder"
for f in "${programs[@]}" "${data[@]}"; do cp "$run/$f" "$folder/"; done
# The shipped copies without their symbols and debugging sections (vellum_2.exe: 16 MB to a few); the build
# folder keeps them for debugging. A DLL's exports live in its export table, not among the symbols.
for f in "${programs[@]}"; do $strip --strip-all "$folder/$f"; done
cp "${pictures[@]}" "$folder/"
# Windows line ends, for Notepad.
sed 's/$/\r/' >"$folder/README.txt" <<'TEXT'
vellum - a real-time audiovisual demo

vellum_2.exe plays its music and, locked to it, draws the show in 800 x 600, switching the display to that
mode while it runs (and back when it ends). Start vellum_2.exe from this folder: it reads sync.nsk (which
part runs when), the music, the pictures (*.tga) and the figure (gubbe.myformat) from here, and loads its
effects from fxplug.dll and vellum.dll. Nothing needs installing.

Keys
  Escape        end the demo (so do Alt+F4 and closing its window)
  Left, Right   move the music, and the show with it, back or forward by about 5.7 seconds
  F12           save the next frame as bmp1.bmp in this folder

vellum_2.exe --edit runs the show in a window and takes every saved change to sync.nsk while the music plays
(Space pauses; F5 reloads; Tab shows the time and the active parts).

What it says
  The demo opens no console window. It writes what it has to say to vellum_2.log in this folder (when the
  folder cannot be written, to %LOCALAPPDATA%\vellum\vellum_2.log), replaced on every start; started from
  a command prompt it says the same there too, and vellum_2.exe --console opens a console window for it.
  A missing or damaged fxplug.dll or vellum.dll is named there; the show then plays without its effects.

Without a sound card
  The demo runs all the same: the music plays silently at its real speed, so the show keeps its timing.
  The log says so in one line ("audio: no output device (...), playing silently"). To hear it, connect or
  enable an output device, make it the default playback device in Windows' sound settings, and start the
  demo again.

If it ends with a message box, the box says what went wrong (a missing file, say). The show runs once at a
time: a second start says that it is already running and ends. Should it ever crash, the display goes back
to its own mode and the log says where it crashed.
TEXT

mkdir -p "$root/dist"
rm -f "$zip_file.part"
(cd "$stage" && zip -q -X -r "$zip_file.part" vellum-win64)
mv "$zip_file.part" "$zip_file" # a zip appears whole or not at all
echo "package-windows: $zip_file ($(du -h "$zip_file" | cut -f1)):"
unzip -l "$zip_file" | sed -n '4,$p' | sed '$d' | sed '$d' | awk '{ $1 = $2 = $3 = ""; sub(/^ +/, ""); print "  " $0 }'

if $test_package; then
  work=$(mktemp -d)
  trap 'rm -rf "$stage" "$work"' EXIT
  unzip -q "$zip_file" -d "$work/unpacked"
  check_stripped "$work/unpacked/vellum-win64"
  "$root/tests/e2e/with-xvfb.sh" "-screen 0 1024x768x24 -noreset" \
    "$root/tools/with-null-sink.sh" "$0" --run-unpacked "$work/unpacked/vellum-win64" "$work"
fi
