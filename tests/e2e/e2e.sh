#!/usr/bin/env bash
# One end-to-end scenario of the real program, run inside an X server of its own (with-xvfb.sh) with silent audio.
# Usage: e2e.sh <scenario> <run-dir>
set -euo pipefail
scenario=$1
run_dir=$2
here=$(cd "$(dirname "$0")" && pwd)
support=$(cd "$here/../support" && pwd)
work=$(mktemp -d /tmp/vellum-e2e-XXXXXX)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
export SDL_AUDIODRIVER=dummy

# Ten seconds of a quiet tone as the music, and a script with a dot in the first second.
python3 - <<'PY'
import math, struct
with open("music.raw", "wb") as f:
    for i in range(44100 * 10):
        s = int(3000 * math.sin(2 * math.pi * 220 * i / 44100))
        f.write(struct.pack("<hh", s, s))
PY
lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m s -b 192 music.raw \
  "Mona Vesper - Paper Kite - CD Version.mp3"
cat > sync.nsk <<'NSK'
*CHANNELS {
*CHANNEL {
*DOT { *FRAME 50 *QUANTITY 1 *VALUE 1 300 }
}
}
*PARTS {
*PART { *NAME Back1 *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } }
}
NSK

# The demo's pictures and model, as the build made them.
cp "$run_dir"/*.tga "$run_dir"/gubbe.myformat . 2>/dev/null || true

fail() { echo "e2e $scenario: $*" >&2; exit 1; }
mode() { xrandr 2>/dev/null | grep -o 'current [0-9]* x [0-9]*' || echo "no randr"; }

# Waits up to 10 s, while the program runs, for its window to show; the window lands in $window (empty if none).
await_window() {
  xdotool search --sync --onlyvisible --name '^Form1$' >/dev/null 2>&1 &
  local finder=$!
  for _ in $(seq 100); do
    kill -0 $finder 2>/dev/null || break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill $finder 2>/dev/null || true
  window=$(xdotool search --onlyvisible --name '^Form1$' | head -n 1 || true)
}

start() {
  "$run_dir/vellum_2" "$@" >out.txt 2>err.txt &
  pid=$!
  await_window
  kill -0 $pid 2>/dev/null || { cat err.txt >&2; fail "the program ended before showing its window"; }
  [ -n "$window" ] || fail "no visible window"
}

# Waits up to $1 seconds for the program to end; its exit code lands in $code.
wait_exit() {
  local deadline=$(( $(date +%s%N) + $1 * 1000000000 ))
  while kill -0 $pid 2>/dev/null; do
    [ "$(date +%s%N)" -lt $deadline ] || { fail "still running after $1 s"; }
    sleep 0.05
  done
  code=0
  wait $pid || code=$?
}

# Edit mode helpers. A one-colour opaque picture for Back2, so a frame's colour tells which script plays.
solid_back2() {
  python3 - <<'PY'
import struct
header = bytearray(18); header[2] = 2; header[12:14] = struct.pack("<H", 4); header[14:16] = struct.pack("<H", 4)
header[16] = 24
open("bgpic2.tga", "wb").write(bytes(header) + bytes([90, 40, 200]) * 16)
PY
}
# A script saved the way editors save: written beside the old one and renamed over it.
save_script() { cat >sync.nsk.new; mv sync.nsk.new sync.nsk; }
# F12 and wait for the whole 800 x 600 x 32-bit picture; it lands in $1.
shot() {
  rm -f bmp1.bmp
  xdotool key F12
  for _ in $(seq 200); do
    [ "$(stat -c %s bmp1.bmp 2>/dev/null || echo 0)" -ge 1920054 ] && break
    sleep 0.05
  done
  sleep 0.1
  [ -s bmp1.bmp ] || fail "no screenshot"
  cp bmp1.bmp "$1"
}
# "r g b" of the screenshot's pixel at x, y (from the top).
pixel() {
  python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
offset, = struct.unpack_from("<I", data, 10)
width, height = struct.unpack_from("<ii", data, 18)
x, y = int(sys.argv[2]), int(sys.argv[3])
row = height - 1 - y if height > 0 else y
b, g, r = data[offset + (row * width + x) * 4:offset + (row * width + x) * 4 + 3]
print(r, g, b)' "$@"
}
# Waits up to $3 ms (1 s if not given) for a line matching $1 on stderr beyond the first $2 lines; prints
# the milliseconds.
await_line() {
  local start=$(date +%s%N) limit=${3:-1000}
  while ! tail -n +"$(( $2 + 1 ))" err.txt | grep -q "$1"; do
    [ $(( ($(date +%s%N) - start) / 1000000 )) -lt "$limit" ] || { cat err.txt >&2; fail "no \"$1\" within $limit ms"; }
    sleep 0.02
  done
  echo $(( ($(date +%s%N) - start) / 1000000 ))
}

# Xvfb offers only its screen's mode, so the demo's 800 x 600 is added for the run. A mode a client creates
# lives as long as that client's connection: the client holds it until this script ends and closes fd 3.
offer_800x600() {
  exec 3> >(python3 "$support/offer_800x600.py" >holder.txt 2>&1)
  for _ in $(seq 50); do grep -q ready holder.txt && break; sleep 0.1; done
  xrandr | grep -q '^ *800x600 ' || { cat holder.txt >&2; fail "could not offer 800 x 600 besides $(mode)"; }
}

# Waits for the program's error box and closes it as a user would (Return).
close_box() {
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"vellum\":" {print $1; exit}')
    [ -n "$box" ] && { xdotool windowfocus --sync "$box" key Return; return 0; }
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The timeline panel's fixture: two dots of channel 1 on beats (48 and 144 cs) for Back1, whose fade starts at
# a dot and takes the dot's value in centiseconds; the grid file holds the beat: 125 BPM from 0.
panel_script() {
  cp "$support/edit-panel.nsk" sync.nsk
  printf 'bpm 125\nphase 0\n' > sync.nsk.grid
  cp sync.nsk original.nsk
}
# The edit mode on the panel's fixture, paused, with the panel up.
start_panel() {
  panel_script
  start --edit
  await_line "edit: Space pause" 0 10000 >/dev/null
  xdotool key space F2
  await_line "edit: timeline panel up" 0 5000 >/dev/null
}
# The panel's layout (panel/TimelinePanel.h): 260 px high at the bottom, 4 px padding, 100 px of labels, an
# 18 px ruler, 16 px rows (the part, then channel 1); the view shows 0 to 20 s across 692 px.
x_of() { python3 -c "print(round(104 + $1 / 2000 * 692))"; }
row=$(( 600 - 260 + 4 + 18 + 16 + 8 ))
# A drag in channel 1's row from x $1 to x $2, in steps a frame apart on a slow machine.
drag() {
  xdotool mousemove --window "$window" "$1" $row; sleep 0.1
  xdotool mousedown 1; sleep 0.15
  xdotool mousemove --window "$window" $(( ($1 + $2) / 2 )) $row; sleep 0.15
  xdotool mousemove --window "$window" "$2" $row; sleep 0.15
  xdotool mouseup 1; sleep 0.2
}
# Lines between the fixture and sync.nsk.
changes() { diff original.nsk sync.nsk || true; }
# Clicks the lowest of the panel's buttons (ImGui's button blue over the show's dimmed picture) in column $1
# of the window, once it shows.
click_button() {
  local y="" deadline=$(( $(date +%s) + 20 ))
  while [ "$(date +%s)" -lt $deadline ]; do
    xwd -silent -id "$window" >window.xwd
    y=$(python3 - "$1" <<PY
import sys
sys.path.insert(0, "$here/../../tools")
from xwd_png import WindowDump
dump, x = WindowDump("window.xwd"), int(sys.argv[1])
def near_blue(pixel):
    return max(abs(a - b) for a, b in zip(pixel, (37, 73, 116))) <= 16
blue = {y for y in range(dump.height) if near_blue(dump.pixel(x, y))}
run = [max(blue)] if blue else []
while run and run[-1] - 1 in blue:
    run.append(run[-1] - 1)
print(sum(run) // len(run) if len(run) > 8 else "")
PY
)
    [ -n "$y" ] && break
    sleep 0.1
  done
  [ -n "$y" ] || fail "no button in column $1 of the window within 20 s"
  xdotool mousemove --window "$window" "$1" "$y"; sleep 0.1
  xdotool click 1
}

case $scenario in
escape)
  offer_800x600
  before=$(mode)
  start
  sleep 0.5
  [ "$(mode)" = "current 800 x 600" ] || fail "display mode not switched: $before -> $(mode)"
  xdotool windowactivate --sync "$window" key Escape 2>/dev/null || xdotool key Escape
  wait_exit 2
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code after Escape"; }
  [ "$(mode)" = "$before" ] || fail "display mode not restored: $before -> $(mode)"
  ;;
missing-script)
  rm sync.nsk
  "$run_dir/vellum_2" >out.txt 2>err.txt &
  pid=$!
  # The error is also shown in a message box; close it as a user would.
  for _ in $(seq 100); do
    box=$(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"vellum\":" {print $1; exit}')
    [ -n "$box" ] && { xdotool windowfocus --sync "$box" key Return; break; }
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  wait_exit 5
  [ "$code" -ne 0 ] || fail "exited 0 without sync.nsk"
  grep -q "Cannot open file sync.nsk" err.txt || { cat err.txt >&2; fail "no 'Cannot open file sync.nsk' on stderr"; }
  ;;
screenshot)
  # An opaque one-colour background: the screenshot must hold that colour, not just a valid header.
  python3 - <<'PY'
import struct
header = bytearray(18); header[2] = 2; header[12:14] = struct.pack("<H", 4); header[14:16] = struct.pack("<H", 4)
header[16] = 24
open("bgpic2.tga", "wb").write(bytes(header) + bytes([90, 40, 200]) * 16)
PY
  sed -i 's/\*NAME Back1/*NAME Back2/' sync.nsk
  start
  sleep 0.5
  xdotool windowactivate --sync "$window" key F12 2>/dev/null || xdotool key F12
  for _ in $(seq 50); do [ -s bmp1.bmp ] && break; sleep 0.1; done
  xdotool key Escape
  wait_exit 2
  [ "$code" -eq 0 ] || fail "exit code $code"
  [ -s bmp1.bmp ] || fail "no screenshot written"
  python3 - <<'PY' || fail "screenshot is not an 800 x 600 32-bit BMP of the frame drawn"
import struct
data = open("bmp1.bmp", "rb").read()
assert data[:2] == b"BM"
offset, = struct.unpack_from("<I", data, 10)
width, height, planes, bits = struct.unpack_from("<iiHH", data, 18)
assert (width, height, bits) == (800, 600, 32), (width, height, bits)
for x, y in [(0, 0), (400, 300), (799, 599)]:
    b, g, r, _ = data[offset + (y * width + x) * 4:offset + (y * width + x) * 4 + 4]
    assert (r, g, b) == (200, 40, 90), ((x, y), (r, g, b))
PY
  ;;
screenshot-unwritable)
  mkdir bmp1.bmp # the screenshot's name is taken by a directory: it cannot be written
  start
  sleep 0.5
  xdotool windowactivate --sync "$window" key F12 2>/dev/null || xdotool key F12
  sleep 1
  kill -0 $pid 2>/dev/null || { cat err.txt >&2; fail "a failed screenshot ended the show"; }
  grep -q "Cannot create file bmp1.bmp: a directory, not a file" err.txt || { cat err.txt >&2; fail "no line names the screenshot and the reason"; }
  xdotool key Escape
  wait_exit 2
  [ "$code" -eq 0 ] || fail "exit code $code"
  ;;
no-music)
  rm "Mona Vesper - Paper Kite - CD Version.mp3"
  # The demo plays silently on its own clock: it must present frames, not stop after the first one.
  SDL_AUDIODRIVER=dummy VELLUM_FRAMES=120 "$run_dir/vellum_2" >out.txt 2>err.txt &
  pid=$!
  wait_exit 20
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  grep -q "Mona Vesper - Paper Kite - CD Version.mp3" err.txt || { cat err.txt >&2; fail "no line names the music"; }
  grep -q "first frame presented" err.txt || { cat err.txt >&2; fail "no frame presented"; }
  ;;
no-display)
  (unset DISPLAY WAYLAND_DISPLAY; exec "$run_dir/vellum_2") >out.txt 2>err.txt &
  pid=$!
  wait_exit 3
  [ "$code" -eq 1 ] || { cat err.txt >&2; fail "exit code $code without a display"; }
  grep -q "vellum_capture" err.txt || { cat err.txt >&2; fail "the refusal does not point to vellum_capture"; }
  [ "$(wc -l <err.txt)" -le 2 ] || { cat err.txt >&2; fail "more than a short refusal"; }
  ;;
sigterm)
  before=$(mode)
  start
  sleep 0.5
  kill -TERM $pid
  wait_exit 3
  [ "$code" -eq 143 ] || { cat err.txt >&2; fail "exit code $code after SIGTERM"; }
  [ "$(mode)" = "$before" ] || fail "display mode not restored: $before -> $(mode)"
  ;;
sighup)
  # A closed terminal ends the run like SIGTERM: the mode goes back and the exit code says which signal.
  offer_800x600
  before=$(mode)
  start
  sleep 0.5
  [ "$(mode)" = "current 800 x 600" ] || fail "display mode not switched: $before -> $(mode)"
  kill -HUP $pid
  wait_exit 3
  [ "$code" -eq 129 ] || { cat err.txt >&2; fail "exit code $code after SIGHUP"; }
  [ "$(mode)" = "$before" ] || fail "display mode not restored: $before -> $(mode)"
  ;;
stderr-gone)
  # stderr closed (2>&-), or a pipe whose reader has gone: a failed screenshot's line is lost, the run goes on.
  mkdir bmp1.bmp
  for how in closed broken; do
    if [ $how = closed ]; then
      "$run_dir/vellum_2" >out.txt 2>&- &
    else
      "$run_dir/vellum_2" >out.txt 2> >(exec true) &
    fi
    pid=$!
    await_window
    [ -n "$window" ] || fail "$how stderr: no visible window"
    sleep 0.5
    xdotool windowactivate --sync "$window" key F12 2>/dev/null || xdotool key F12
    sleep 1
    kill -0 $pid 2>/dev/null || { wait $pid || code=$?; fail "$how stderr: the run ended (exit $code)"; }
    xdotool key Escape
    wait_exit 3
    [ "$code" -eq 0 ] || fail "$how stderr: exit code $code"
  done
  ;;
sigterm-box)
  # A termination signal while the error box is up ends the run too, and the box goes with it.
  rm sync.nsk
  "$run_dir/vellum_2" >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"vellum":' && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM $pid
  wait_exit 3
  [ "$code" -eq 143 ] || { cat err.txt >&2; fail "exit code $code after SIGTERM with the box up"; }
  ! xwininfo -root -tree 2>/dev/null | grep -q '"vellum":' || fail "the error box stayed"
  ;;
edit-reload)
  # A saved script is taken within a second and shows; a script with lint errors is not, and the one before
  # plays on.
  solid_back2
  sed -i 's/\*NAME Back1/*NAME Back2/' sync.nsk
  before=$(mode)
  start --edit
  sleep 1
  [ "$(mode)" = "$before" ] || fail "the edit mode switched the display mode: $before -> $(mode)"
  shot a.bmp
  [ "$(pixel a.bmp 5 5)" = "200 40 90" ] || fail "first script not shown: $(pixel a.bmp 5 5)"
  lines=$(wc -l <err.txt)
  # The speaker clears to dark grey where the picture was.
  save_script <<'NSK'
*CHANNELS { *CHANNEL { *DOT { *FRAME 50 *QUANTITY 1 *VALUE 1 30 } } }
*PARTS { *PART { *NAME Speaker *START 0 *STOP 6000 *CHANNELS { *QUANTITY 1 *CHANNEL 1 1 } } }
NSK
  ms=$(await_line "sync: reloaded sync.nsk (1 parts, 1 dots)" "$lines")
  echo "e2e $scenario: reload seen on stderr ${ms} ms after the save"
  shot b.bmp
  read -r r g b < <(pixel b.bmp 5 5)
  [ "$r" -ge 70 ] && [ "$r" -le 85 ] && [ "$r" = "$g" ] && [ "$g" = "$b" ] || fail "the change is not shown: $r $g $b"
  lines=$(wc -l <err.txt)
  save_script <<'NSK'
*CHANNELS { *CHANNEL { *DOT { *FRAME 50 *QUANTITY 1 *VALUE 1 30 } } }
*PARTS { *PART { *NAME Back2 *START 0 *STOP 6000 } *PART { *NAME Nope *START 0 *STOP 6000 } }
NSK
  await_line "sync.nsk:2: error: part \"Nope\" is not a registered demo part" "$lines" >/dev/null
  await_line "not taken; the previous script plays on" "$lines" >/dev/null
  sleep 0.3
  shot c.bmp
  [ "$(pixel c.bmp 5 5)" = "$(pixel b.bmp 5 5)" ] || fail "a bad script was taken: $(pixel c.bmp 5 5)"
  ! grep -q "reloaded" <(tail -n +"$(( lines + 1 ))" err.txt) || fail "a bad script was reloaded"
  kill -0 $pid 2>/dev/null || fail "the bad script ended the show"
  xdotool key Escape
  wait_exit 3
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  ;;
edit-pause)
  # Paused, the frame holds while it is drawn on; resumed, the fade goes on. The fade of Back1 starts at
  # 0.5 s and takes 3 s, so every frame of it differs.
  start --edit
  sleep 1.2
  xdotool key space
  sleep 0.3
  shot a.bmp
  sleep 1
  shot b.bmp
  cmp -s a.bmp b.bmp || fail "two screenshots a second apart while paused differ"
  xdotool key space
  sleep 0.5
  shot c.bmp
  ! cmp -s b.bmp c.bmp || fail "the show did not go on after the pause"
  # Tab hides the overlay; the frame under it is the same either way (screenshots never hold it).
  xdotool key space
  sleep 0.3
  shot d.bmp
  xdotool key Tab
  sleep 0.3
  shot e.bmp
  cmp -s d.bmp e.bmp || fail "the overlay changed the frame under it"
  xdotool key Escape
  wait_exit 3
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  ;;
edit-panel)
  # The timeline panel (F2): a dot dragged by one beat and saved changes that one number; undo and save give
  # the bytes back; a drag the lint rejects changes nothing.
  start_panel
  lines=$(wc -l <err.txt)
  drag "$(x_of 48)" "$(x_of 96)"
  await_line "edit: timeline: moved" "$lines" 10000 >/dev/null
  await_line "took the timeline's sync.nsk" "$lines" 10000 >/dev/null
  cmp -s sync.nsk original.nsk || fail "the file changed before Ctrl+S"
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk" "$lines" 10000 >/dev/null
  changed=$(changes | grep -c '^[<>]' || true)
  [ "$changed" -eq 2 ] || { changes >&2; fail "the save changed $changed lines, not one each way"; }
  changes | grep -q '^> \*DOT { \*FRAME 96 \*QUANTITY 1 \*VALUE 1 300 }$' ||
    { changes >&2; fail "the dot did not move by one beat"; }
  sleep 0.5
  ! tail -n +"$(( lines + 1 ))" err.txt | grep -q "reloaded sync.nsk" || fail "the file watch took our own save for a change"
  lines=$(wc -l <err.txt)
  xdotool key ctrl+z
  await_line "edit: timeline: undone" "$lines" 10000 >/dev/null
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk" "$lines" 10000 >/dev/null
  cmp -s sync.nsk original.nsk || { changes >&2; fail "undo and save did not give the bytes back"; }
  # The first dot past the second: refused with the lint's words, nothing taken, the file as it was.
  lines=$(wc -l <err.txt)
  drag "$(x_of 48)" "$(x_of 192)"
  await_line "edit: refused: " "$lines" 10000 >/dev/null
  sleep 0.3
  ! tail -n +"$(( lines + 1 ))" err.txt | grep -q "took the timeline's" || fail "a refused edit reached the show"
  xdotool key ctrl+s
  sleep 0.5
  cmp -s sync.nsk original.nsk || fail "a refused edit was written"
  grep "edit: refused" err.txt | head -n 1 | sed "s/^/e2e $scenario: /"
  xdotool key Escape
  wait_exit 5
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  ;;
edit-panel-picture)
  # What the show draws after a panel edit is what vellum_capture draws from the saved script at that time,
  # and undo gives the first picture back. At 1 s Back1 has faded in from the first dot: for 52 cs from 48,
  # for 4 cs once it is moved to 96. F12's screenshot holds neither the overlay nor the panel. The capture
  # tool runs on this X server too (SDL's x11 driver): its offscreen surface is 10 bits a colour and rounds
  # differently from the 8-bit window vellum_2 draws on.
  start_panel
  # Home first, on its own: it plays the parts from 0, where a jump forward alone would go on from the state
  # the show reached playing in real time before the pause (the fade starting at a frame's time after 48 cs).
  lines=$(wc -l <err.txt)
  xdotool key Home
  await_line "edit: at 0.00 s" "$lines" 20000 >/dev/null
  lines=$(wc -l <err.txt)
  xdotool key shift+Right
  await_line "edit: at 1.00 s" "$lines" 20000 >/dev/null
  shot before.bmp
  lines=$(wc -l <err.txt)
  drag "$(x_of 48)" "$(x_of 96)"
  await_line "edit: parts brought to 1.00 s" "$lines" 20000 >/dev/null
  shot edited.bmp
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk" "$lines" 10000 >/dev/null
  changes | grep -q '^> \*DOT { \*FRAME 96 ' || { changes >&2; fail "the dot did not move by one beat"; }
  cp sync.nsk edited.nsk
  lines=$(wc -l <err.txt)
  xdotool key ctrl+z
  await_line "edit: parts brought to 1.00 s" "$lines" 20000 >/dev/null
  shot undone.bmp
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk" "$lines" 10000 >/dev/null
  cmp -s sync.nsk original.nsk || { changes >&2; fail "undo and save did not give the bytes back"; }
  xdotool key Escape
  wait_exit 10
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  cmp -s before.bmp undone.bmp || fail "undo did not give the picture back"
  ! cmp -s before.bmp edited.bmp || fail "the edit did not change the picture"
  for version in original edited; do
    mkdir "$version"
    cp ./*.mp3 ./*.tga gubbe.myformat "$version"/ 2>/dev/null || true
    cp "$version.nsk" "$version/sync.nsk"
    (cd "$version" && SDL_VIDEODRIVER=x11 "$run_dir/vellum_capture" --time 100 --out pictures \
      >capture.txt 2>&1) || { cat "$version/capture.txt" >&2; fail "vellum_capture failed on $version.nsk"; }
  done
  verdict=$(python3 "$here/same_picture.py" edited.bmp edited/pictures/000000.png) ||
    fail "the edited show and the capture of the saved script differ: $verdict"
  verdict=$(python3 "$here/same_picture.py" undone.bmp original/pictures/000000.png) ||
    fail "the show after undo and the capture of the first script differ: $verdict"
  echo "e2e $scenario: at 1 s the edited show, and after undo the first one, equal vellum_capture's pictures"
  ;;
edit-panel-conflict)
  # Another editor saves while the panel holds an edit: the show takes the other version, the panel keeps its
  # edit, and its Ctrl+S is refused with what changed, offering (buttons under the words) a reload or a write
  # to sync.nsk.mine; both versions survive. Then the reload: the panel takes the other version and saves it.
  start_panel
  lines=$(wc -l <err.txt)
  drag "$(x_of 48)" "$(x_of 96)"
  await_line "took the timeline's sync.nsk" "$lines" 20000 >/dev/null
  sed 's/FRAME 48 /FRAME 96 /' original.nsk >ours.nsk
  sed 's/\*VALUE 1 100 }/*VALUE 1 150 }/' original.nsk >theirs.nsk
  lines=$(wc -l <err.txt)
  save_script <theirs.nsk
  await_line "sync: reloaded sync.nsk" "$lines" 20000 >/dev/null
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: not saved: sync.nsk changed on disk since it was read (its modification time, its content)" \
    "$lines" 10000 >/dev/null
  grep "edit: not saved" err.txt | sed "s/^/e2e $scenario: /"
  cmp -s sync.nsk theirs.nsk || fail "the refused save touched the other version"
  lines=$(wc -l <err.txt)
  click_button "$(( 4 + 120 + 8 + 162 / 2 ))" # "Write to sync.nsk.mine", after "Reload from disk"
  await_line "edit: written to sync.nsk.mine" "$lines" 10000 >/dev/null
  cmp -s sync.nsk.mine ours.nsk ||
    { diff ours.nsk sync.nsk.mine >&2; fail "sync.nsk.mine is not the panel's edit"; }
  cmp -s sync.nsk theirs.nsk || fail "writing elsewhere touched the other version"
  # Refused again (the file is still not the one read), then reloaded: the save is the other version's bytes.
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: not saved: " "$lines" 10000 >/dev/null
  lines=$(wc -l <err.txt)
  click_button $(( 4 + 120 / 2 )) # "Reload from disk"
  await_line "took the timeline's sync.nsk" "$lines" 20000 >/dev/null
  lines=$(wc -l <err.txt)
  xdotool key ctrl+s
  await_line "edit: saved sync.nsk" "$lines" 10000 >/dev/null
  cmp -s sync.nsk theirs.nsk ||
    { diff theirs.nsk sync.nsk >&2; fail "the reload did not take the other version"; }
  xdotool key Escape
  wait_exit 10
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  ;;
edit-fault)
  # A channel the script does not have ends the normal run; the edit mode skips it, says so and plays on.
  sed -i 's/\*CHANNEL 1 1 }/*CHANNEL 1 7 }/' sync.nsk
  start --edit
  await_line "sync: part \"Back1\" listens to channel 7, outside 1..1; the channel is skipped" 0 10000 >/dev/null
  sleep 0.5
  kill -0 $pid 2>/dev/null || { cat err.txt >&2; fail "the fault ended the show"; }
  xdotool key Escape
  wait_exit 3
  [ "$code" -eq 0 ] || { cat err.txt >&2; fail "exit code $code"; }
  ;;
fifo-script)
  # Opening a FIFO for reading waits for a writer: the program would hang unseen, Escape unheard.
  rm sync.nsk
  mkfifo sync.nsk
  "$run_dir/vellum_2" >out.txt 2>err.txt &
  pid=$!
  close_box || { cat err.txt >&2; fail "no error box"; }
  wait_exit 5
  [ "$code" -eq 1 ] || { cat err.txt >&2; fail "exit code $code with a FIFO for sync.nsk"; }
  grep -q "Cannot open file sync.nsk: not a regular file" err.txt || { cat err.txt >&2; fail "the reason is not named"; }
  ;;
no-window)
  # Run on a display the demo cannot draw on (no GLX, or an 8-bit screen): the window or its context cannot
  # be made, and start-up ends there with the reason, in the error box too.
  "$run_dir/vellum_2" >out.txt 2>err.txt &
  pid=$!
  close_box || { cat err.txt >&2; fail "no error box"; }
  wait_exit 5
  [ "$code" -eq 1 ] || { cat err.txt >&2; fail "exit code $code"; }
  grep -q "^vellum: cannot create window: " err.txt || { cat err.txt >&2; fail "the reason is not given"; }
  ;;
*) fail "unknown scenario" ;;
esac
echo "e2e $scenario: ok"
