#!/usr/bin/env bash
# Runs a command inside an X server of its own: with-xvfb.sh "SERVER OPTIONS" COMMAND [ARGS...].
# The server picks a free display number itself (-displayfd), so runs started at the same moment on one
# machine never share a display, as they can with xvfb-run -a.
set -u
options=$1
shift
fifo=$(mktemp -u) && mkfifo "$fifo" || exit 1
# shellcheck disable=SC2086 # the options are words for the server
Xvfb -displayfd 3 -nolisten tcp $options 3>"$fifo" </dev/null >/dev/null 2>&1 &
server=$!
display=""
read -r -t 30 display <"$fifo" || true
rm -f "$fifo"
if [ -z "$display" ]; then
  echo "with-xvfb: the X server did not start" >&2
  kill $server 2>/dev/null
  exit 1
fi
DISPLAY=:$display "$@"
status=$?
kill $server 2>/dev/null
wait $server 2>/dev/null
exit $status
