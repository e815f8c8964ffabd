#!/usr/bin/env bash
# The Windows build draws what the Linux build draws, byte for byte: vellum_capture.exe --time T under Wine
# against the native vellum_capture --time T, at 13 times across the show and 3 where the quills draw. Both
# compute with the same maths (maths/), and both draw through Mesa on a GLX window of the same X server (Wine
# hands WGL to GLX; the native tool runs on SDL's X11 driver here): SDL's offscreen driver (EGL) rasterises
# some frames 1 to 5 levels apart from a GLX window on llvmpipe. Each pair is printed; any difference fails.
# Usage: same_pictures.sh <windows-run-dir> <native-run-dir>
set -euo pipefail
win_run=$(realpath "$1")
native_run=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vellum-win-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT
times=(0 1000 2000 3000 4000 5000 6000 7000 8000 9000 10000 11000 12000 6789 9500 9555)
args=()
for t in "${times[@]}"; do args+=(--time "$t"); done

[ -x "$native_run/vellum_capture" ] || { echo "no native capture tool in $native_run" >&2; exit 1; }
mkdir -p "$work/linux" "$work/windows"
[ -n "${DISPLAY:-}" ] || { echo "no X display (tools/test-windows.sh starts one)" >&2; exit 1; }
(cd "$native_run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./vellum_capture "${args[@]}" \
  --out "$work/linux" >"$work/linux.log" 2>&1) || { cat "$work/linux.log" >&2; exit 1; }
(cd "$win_run" && /usr/lib/wine/wine64 ./vellum_capture.exe "${args[@]}" --out "$work/windows" \
  >"$work/windows.log" 2>&1) || { cat "$work/windows.log" >&2; exit 1; }

status=0
for i in "${!times[@]}"; do
  name=$(printf '%06d.png' "$i")
  verdict=$(python3 "$here/png_difference.py" "$work/linux/$name" "$work/windows/$name") || status=1
  printf 'T = %5s cs: %s\n' "${times[$i]}" "$verdict"
done
exit $status
