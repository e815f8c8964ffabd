#!/bin/sh
# Runs a command beside a PulseAudio server of its own that plays into a null sink: a sound device that
# plays in real time on a machine without a sound card. PULSE_SERVER points the command (and Wine's wave-out
# device) at it; the server stops with the command, whose exit status is returned.
# Usage: tools/with-null-sink.sh COMMAND [ARGUMENT...]
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/vellum-pulse.XXXXXX")
# Its output goes to a file: a server holding the caller's pipes would keep ctest waiting.
PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --log-target=file:"$dir/log.txt" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
  -L "module-null-sink sink_name=null rate=44100" -L module-always-sink </dev/null >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
tries=0
until [ -S "$dir/native" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ $tries -ge 100 ]; then
    echo "with-null-sink: PulseAudio did not start:" >&2
    cat "$dir/log.txt" >&2 2>/dev/null || true
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
status=0
PULSE_SERVER=unix:$dir/native "$@" || status=$?
exit $status
