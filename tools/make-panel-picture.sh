#!/usr/bin/env bash
# The README's picture of the edit mode's timeline panel over the show: vellum_2 --edit in a run directory,
# paused at a moment where several part windows and dots are on the panel, the overlay hidden, the panel up
# once it has the music's loudness and beat grid; the window read back from the X server (xwd).
# Usage: tools/make-panel-picture.sh RUN_DIR OUT.png (in an X server of its own, as make-docs-pictures.sh
# starts it; at depth 24, where the program's window is 8 bits a colour)
set -euo pipefail
run_dir=$(cd "$1" && pwd)
out=$(realpath "$2")
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vellum-panel-picture-XXXXXX)
pid=""
trap '[ -z "$pid" ] || kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT

# Waits up to 120 s (the beat finder decodes the whole music first; a seek plays the show through) for a line
# matching $1 on stderr beyond its first $2 lines.
await_line() {
  for _ in $(seq 1200); do
    tail -n +$(( ${2:-0} + 1 )) "$work/err.txt" | grep -q "$1" && return 0
    kill -0 $pid 2>/dev/null || { cat "$work/err.txt" >&2; echo "the program ended" >&2; exit 1; }
    sleep 0.1
  done
  cat "$work/err.txt" >&2
  echo "no \"$1\" on the program's stderr within 120 s" >&2
  exit 1
}

# A copy of the run directory without a grid file of a previous session: the grid is the music's.
cp -a "$run_dir" "$work/run"
rm -f "$work/run/sync.nsk.grid"
cd "$work/run"
SDL_AUDIODRIVER=dummy ./vellum_2 --edit >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
await_line "edit: Space pause"
grep -q "F2 timeline panel" "$work/err.txt" || { echo "this build has no timeline panel (VELLUM_PANEL=OFF)" >&2; exit 1; }
window=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
xdotool mousemove --window "$window" 400 100 key space Tab F2
await_line "edit: beat grid from the music"
# At 105 s the view from 96 to 116 s holds five part windows (Speaker, Front, KretsFram, white, weffo) and
# channel 2's dots on every beat, once the rows are scrolled past the first 15 part windows.
# The wheel: over the names, 3 rows a notch; with Shift over the timeline, a tenth of the view (2 s) a notch.
xdotool mousemove --window "$window" 50 420
for _ in $(seq 5); do xdotool click 5; sleep 0.05; done
xdotool mousemove --window "$window" 400 420 keydown shift
for _ in $(seq 48); do xdotool click 5; sleep 0.05; done
xdotool keyup shift
# A click on the ruler seeks: 105 s is 9/20 of the 692 px from the labels' edge.
lines=$(wc -l <"$work/err.txt")
xdotool mousemove --window "$window" $(( 104 + 692 * 9 / 20 )) 352 click 1
await_line "edit: at 10[45]" "$lines"
xdotool mousemove --window "$window" 400 100
# The grid and the loudness are drawn from the next frame on.
sleep 1
xwd -silent -id "$window" >"$work/window.xwd"
python3 "$tools/xwd_png.py" "$work/window.xwd" "$out"
xdotool key Escape
wait $pid
pid=""
