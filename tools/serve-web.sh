#!/usr/bin/env bash
# Serves a browser build on localhost with the content types browsers want (.wasm as application/wasm
# for streaming compilation, .data, .js), until interrupted.
# Usage: tools/serve-web.sh [BUILD_DIR] [PORT]   (defaults: build-web, 8000); then open
#        http://localhost:PORT/vellum.html
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-web}")
port=${2:-8000}
[ -d "$dir" ] || {
  echo "serve-web: no build in $dir (tools/build-web.sh builds one)" >&2
  exit 1
}
echo "serving $dir on http://localhost:$port/ (Ctrl-C ends)"
exec python3 - "$dir" "$port" <<'PY'
import functools, http.server, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.html': 'text/html; charset=utf-8',
        '.js': 'text/javascript; charset=utf-8',
        '.mjs': 'text/javascript; charset=utf-8',
        '.wasm': 'application/wasm',
        '.data': 'application/octet-stream',
        '.mp3': 'audio/mpeg',
    }

    def end_headers(self):
        # A rebuilt page is always the one served.
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])),
                                         functools.partial(Handler, directory=sys.argv[1]))
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
