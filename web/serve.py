#!/usr/bin/env python3
"""Serves the browser build (build/web) on this machine: the page, the code and the packed assets
with the types browsers insist on (application/wasm for streaming compilation), compressed for
browsers that take gzip (a quarter of the download). Nothing is cached by the browser, so a
rebuilt game shows on reload."""
import argparse
import functools
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.png': 'image/png',
}
# Only what the page loads is served from the build folder, not the build's own files.
SERVED = ('index.html', 'cardduel.css', 'cardduel.js', 'cardduel.wasm', 'cardduel.data')
COMPRESSED = ('.js', '.wasm', '.data')

# Compressed files, by path, with the size and time of the file they were made from.
_compressed = {}
_compressed_lock = threading.Lock()


def compressed(path):
    info = os.stat(path)
    key = (info.st_size, info.st_mtime_ns)
    with _compressed_lock:
        kept = _compressed.get(path)
        if kept and kept[0] == key:
            return kept[1]
        with open(path, 'rb') as source:
            data = gzip.compress(source.read(), compresslevel=6)
        _compressed[path] = (key, data)
        return data


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    scripts = None  # a folder whose .json files are served under /scripts/ (headless scripts)

    def translate_path(self, path):
        name = path.split('?', 1)[0].split('#', 1)[0]
        if self.scripts and name.startswith('/scripts/'):
            return os.path.join(self.scripts, os.path.basename(name))
        return super().translate_path(path)

    def do_GET(self):
        name = self.path.split('?', 1)[0].split('#', 1)[0].lstrip('/') or 'index.html'
        script = self.scripts and name.startswith('scripts/') and name.endswith('.json') and '/' not in name[8:]
        if name not in SERVED and not script:
            self.send_error(404, 'not part of the game')
            return
        path = self.translate_path(self.path)
        accepted = self.headers.get('Accept-Encoding', '')
        if name.endswith(COMPRESSED) and 'gzip' in accepted and os.path.isfile(path):
            data = compressed(path)
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        super().do_GET()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description='Serve the browser build of Card Duel.')
    parser.add_argument('--root', default=os.path.join(os.path.dirname(__file__), '..', 'build', 'web'),
                        help='the folder with index.html, cardduel.js, .wasm and .data (default: build/web)')
    parser.add_argument('--host', default='127.0.0.1', help='the address to listen on (default: 127.0.0.1)')
    parser.add_argument('--port', type=int, default=8000, help='the port to listen on (default: 8000; 0 picks a free one)')
    parser.add_argument('--scripts', help='also serve the .json files of this folder under /scripts/, '
                        'for the page\'s ?script=scripts/NAME.json')
    parser.add_argument('--quiet', action='store_true', help='do not log each request')
    options = parser.parse_args()
    root = os.path.abspath(options.root)
    missing = [name for name in SERVED if not os.path.isfile(os.path.join(root, name))]
    if missing:
        print(f"serve: {root} lacks {', '.join(missing)}: build the web preset first", file=sys.stderr)
        return 1
    Handler.scripts = os.path.abspath(options.scripts) if options.scripts else None
    handler = functools.partial(Handler, directory=root)
    try:
        server = http.server.ThreadingHTTPServer((options.host, options.port), handler)
    except OSError as error:
        print(f'serve: cannot listen on {options.host}:{options.port}: {error.strerror}', file=sys.stderr)
        return 1
    server.quiet = options.quiet
    host, port = server.server_address[:2]
    shown = f'[{host}]' if ':' in host else host
    print(f'Card Duel is served on http://{shown}:{port}/ (Ctrl+C stops)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
