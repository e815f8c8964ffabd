#!/usr/bin/env bash
# Serves a browser build on localhost with the content types browsers want (.wasm as application/wasm
# for streaming compilation, .data, .js), until interrupted. Files go gzip-compressed to a browser that takes
# it (each compressed once, again when it changes): about 4.8 MB of the 9.9 MB. Browsers keep them but ask
# each time whether they changed (Cache-Control: no-cache with an ETag): a revisit costs a few 304 answers,
# and a rebuilt page is always the one served.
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
import functools, gzip, http.server, io, os, sys, threading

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

    compressed = {}  # path: ((mtime, size), gzip bytes)
    lock = threading.Lock()

    def send_head(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return super().send_head()
        stat = os.stat(path)
        zipped = 'gzip' in self.headers.get('Accept-Encoding', '')
        tag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, '-gzip' if zipped else '')
        if tag in [t.strip() for t in self.headers.get('If-None-Match', '').split(',')]:
            self.send_response(304)
            self.send_header('ETag', tag)
            self.end_headers()
            return None
        if zipped:
            with self.lock:
                version, body = self.compressed.get(path, (None, b''))
                if version != (stat.st_mtime_ns, stat.st_size):
                    with open(path, 'rb') as f:
                        body = gzip.compress(f.read(), 9)
                    self.compressed[path] = ((stat.st_mtime_ns, stat.st_size), body)
        else:
            with open(path, 'rb') as f:
                body = f.read()
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Length', str(len(body)))
        if zipped:
            self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('ETag', tag)
        self.end_headers()
        return io.BytesIO(body)

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[2])),
                                         functools.partial(Handler, directory=sys.argv[1]))
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
