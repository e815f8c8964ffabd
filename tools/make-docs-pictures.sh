#!/bin/sh
# Regenerates the README's pictures from a build: the timeline of the shipped script with its music, a
# contact sheet of the show, and the edit mode's timeline panel over the show (in an X server of its own).
# Usage: tools/make-docs-pictures.sh [BUILD_DIR] (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cd "$build/run" # the tools read the demo's files from its run directory
# The build puts exactly one MP3 beside the demo: its music.
./vellum_sync timeline sync.nsk -o "$root/docs/timeline.png" --music ./*.mp3
# One thumbnail every 16 s keeps the sheet small enough to commit.
./vellum_capture --contact-sheet "$root/docs/contact-sheet.png" --every 16
# The panel over the show: vellum_2 --edit driven in an X server of its own (a build with the panel).
"$root/tests/e2e/with-xvfb.sh" "-screen 0 1024x768x24 -noreset" \
  "$root/tools/make-panel-picture.sh" "$build/run" "$root/docs/edit-panel.png"
