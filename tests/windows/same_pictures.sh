#!/usr/bin/env bash
# The Windows build draws what the Linux build draws: vellum_capture.exe --time T under Wine against the
# native vellum_capture --time T (SDL's offscreen driver), at 13 times across the show and 3 where the quills
# draw. Wine hands WGL to the same Mesa, so the pictures match but for the C libraries' math: mingw-w64's sin,
# cos, tan, atan2 and pow differ from glibc's in the last bit for some arguments, which moves a channel by 1 or
# 2 here and there. Each pair is printed; a channel off by more than 2 fails.
# The quills (the outside library's ribbons) build their geometry from long chains of those functions, so
# there the last bits add up: over half of the pixels differ, by up to 5. Those times have a tolerance of
# their own, 5, until one maths library serves every platform.
# Usage: same_pictures.sh <windows-run-dir> <native-run-dir>
set -euo pipefail
win_run=$(realpath "$1")
native_run=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vellum-win-pictures-XXXXXX)
trap 'rm -rf "$work"' EXIT
times=(0 1000 2000 3000 4000 5000 6000 7000 8000 9000 10000 11000 12000 6789 9500 9555)
# Levels a channel may differ by at each time: 2, and 5 where the quills draw.
tolerances=(2 2 2 2 2 2 2 2 2 2 2 2 2 5 5 5)
args=()
for t in "${times[@]}"; do args+=(--time "$t"); done

[ -x "$native_run/vellum_capture" ] || { echo "no native capture tool in $native_run" >&2; exit 1; }
mkdir -p "$work/linux" "$work/windows"
(cd "$native_run" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./vellum_capture "${args[@]}" \
  --out "$work/linux" >"$work/linux.log" 2>&1) || { cat "$work/linux.log" >&2; exit 1; }
(cd "$win_run" && /usr/lib/wine/wine64 ./vellum_capture.exe "${args[@]}" --out "$work/windows" \
  >"$work/windows.log" 2>&1) || { cat "$work/windows.log" >&2; exit 1; }

status=0
for i in "${!times[@]}"; do
  name=$(printf '%06d.png' "$i")
  verdict=$(python3 "$here/png_difference.py" --tolerance "${tolerances[$i]}" "$work/linux/$name" \
    "$work/windows/$name") || status=1
  printf 'T = %5s cs (tolerance %s): %s\n' "${times[$i]}" "${tolerances[$i]}" "$verdict"
done
exit $status
