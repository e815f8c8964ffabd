#!/usr/bin/env bash
# A video segment rendered by the Windows build equals the Linux build's: vellum_capture.exe --segment under
# Wine against the native vellum_capture, over stretches where the maths shows (the tubes' curves at 63 s,
# the quills at 95 s), their decoded frames compared byte for byte. Both draw through Mesa on a GLX window
# of the same X server, as in same_pictures.sh; the lossless segments keep every bit of what was drawn.
# Usage: same_segment.sh <windows-run-dir> <native-run-dir> <folder-of-ffmpeg.exe>
set -euo pipefail
win_run=$(realpath "$1")
native_run=$(realpath "$2")
shim_dir=$(realpath "$3")
work=$(mktemp -d /tmp/vellum-win-segment-XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$native_run/vellum_capture" ] || { echo "no native capture tool in $native_run" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "no X display (tools/test-windows.sh starts one)" >&2; exit 1; }
# Wine's PATH, where the capture tool looks for ffmpeg.exe: the shim's folder as a Windows path.
export WINEPATH="Z:${shim_dir//\//\\}"

frames() { ffmpeg -nostdin -loglevel error -i "$1" -f rawvideo -pix_fmt bgr0 - | md5sum | cut -d' ' -f1; }

status=0
for stretch in "6300 6400 2/4" "9500 9560 1/2"; do
  read -r from to segment <<<"$stretch"
  out=$work/$from
  (cd "$native_run" && SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ./vellum_capture --from "$from" --to "$to" \
    --segment "$segment" --out "$out/linux" >"$work/linux.log" 2>&1) || { cat "$work/linux.log" >&2; exit 1; }
  (cd "$win_run" && /usr/lib/wine/wine64 ./vellum_capture.exe --from "$from" --to "$to" --segment "$segment" \
    --out "$out/windows" >"$work/windows.log" 2>&1) || { cat "$work/windows.log" >&2; exit 1; }
  name="segment-${segment%/*}-of-${segment#*/}.mkv"
  linux=$(frames "$out/linux/$name")
  windows=$(frames "$out/windows/$name")
  bytes=$(ffmpeg -nostdin -loglevel error -i "$out/windows/$name" -f rawvideo -pix_fmt bgr0 - | wc -c)
  [ "$bytes" -gt 0 ] || { echo "$from-$to cs: the Windows segment decodes to nothing" >&2; status=1; }
  if [ "$linux" = "$windows" ]; then
    echo "$from-$to cs, segment $segment: $((bytes / 1920000)) frames, equal ($linux)"
  else
    echo "$from-$to cs, segment $segment: the frames differ (Linux $linux, Windows $windows)"
    status=1
  fi
done
exit $status
