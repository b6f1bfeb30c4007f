#!/usr/bin/env python3
"""Serves the browser build for local play and for the browser tests.

Files go out gzip-compressed where the build made a .gz twin and the browser accepts gzip, as a
production server would send them. Browsers must revalidate every file (unchanged ones cost a
304), so a new build reaches players at their next visit and its files never mix with old ones.

    tools/web-serve.py [--host ADDR] [--port N] [--ready-file FILE] FOLDER

--port 0 picks a free port; the address served is printed as "serving http://HOST:PORT/" and,
with --ready-file, written to FILE once the server listens. With --count FILE, each response
adds a line "PATH BYTES" (headers and body as sent) to FILE, for measuring what a load costs.
"""
import argparse
import email.utils
import functools
import http.server
import os
import socketserver
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
}


class CountingWriter:
    def __init__(self, raw):
        self.raw = raw
        self.count = 0

    def write(self, data):
        self.count += len(data)
        return self.raw.write(data)

    def __getattr__(self, name):
        return getattr(self.raw, name)


class Handler(http.server.SimpleHTTPRequestHandler):
    count_file = None
    count_lock = threading.Lock()

    def setup(self):
        super().setup()
        if self.count_file:
            self.wfile = CountingWriter(self.wfile)

    def finish(self):
        super().finish()
        if self.count_file and getattr(self, "path", None):
            with self.count_lock, open(self.count_file, "a") as f:
                f.write(f"{self.path} {self.wfile.count}\n")

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        wants_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not (wants_gzip and os.path.isfile(gz) and os.path.isfile(path)):
            return super().send_head()
        try:
            f = open(gz, "rb")
        except OSError:
            return super().send_head()
        modified = int(os.stat(path).st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                if email.utils.parsedate_to_datetime(since).timestamp() >= modified:
                    f.close()
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def end_headers(self):
        # File names do not change between builds: browsers revalidate every file (a cheap 304
        # when unchanged), so the page, the module and the data always match.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("RAGBRAWL_SERVE_QUIET") != "1":
            super().log_message(fmt, *args)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build of Ragbrawl.")
    parser.add_argument("folder")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--ready-file")
    parser.add_argument("--count")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"web-serve: {args.folder} holds no index.html; build it with tools/web.sh --build-only")
    if not 0 <= args.port <= 65535:
        sys.exit(f"web-serve: --port must be 0..65535, got {args.port}")
    Handler.count_file = args.count
    handler = functools.partial(Handler, directory=args.folder)
    try:
        server = Server((args.host, args.port), handler)
    except OSError as e:
        sys.exit(f"web-serve: cannot listen on {args.host}:{args.port}: {e.strerror}")
    host, port = server.server_address[:2]
    url = f"http://{host}:{port}/"
    print(f"serving {url}", flush=True)
    if args.ready_file:
        with open(args.ready_file + ".tmp", "w") as f:
            f.write(url)
        os.replace(args.ready_file + ".tmp", args.ready_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
