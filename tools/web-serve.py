#!/usr/bin/python3
"""Serves the web build as a good static host would: `./web.sh` runs it, the browser tests too.

    tools/web-serve.py [--port 8080] [--bind 127.0.0.1] [--directory build/web] [--quiet]

- sends the precompressed copy (NAME.br, NAME.gz, written by tools/web-pack.py) that the browser's
  Accept-Encoding takes, with Content-Encoding and `Vary: Accept-Encoding`, else the file itself;
- the right Content-Type for each kind (application/wasm, application/manifest+json, ...);
- `Cache-Control: no-cache` with an ETag: the game's files keep their names from build to build,
  so a browser asks again each time and gets a short 304 while nothing has changed;
- only GET and HEAD of files inside the folder: a path that leaves it, or names a folder other
  than the root, is a 404;
- `Access-Control-Allow-Origin: *`, so a portal's sandboxed frame (an opaque origin) can load it.
Python's standard library only.
"""

import argparse
import email.utils
import hashlib
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]  # in the order preferred


def accepted_encodings(header):
    """The codings the browser takes (q > 0), from an Accept-Encoding header."""
    taken, star = {}, None
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if not name:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if name == "*":
            star = q
        else:
            taken[name] = q
    return {name for name, _ in ENCODINGS if taken.get(name, star if star is not None else 0.0) > 0}


def make_handler(root, quiet=False):
    root = os.path.realpath(root)

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "vostrelanix-serve"
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            if not quiet:
                sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

        def resolve(self):
            """The file the request names, or None when it names none inside the folder."""
            path = urllib.parse.urlsplit(self.path).path
            path = urllib.parse.unquote(path, errors="strict") if "%" in path else path
            if "\0" in path or "\\" in path:
                return None
            path = posixpath.normpath("/" + path.lstrip("/"))
            if path == "/":
                path = "/index.html"
            parts = [p for p in path.split("/") if p]
            if any(p in ("", ".", "..") for p in parts):
                return None
            full = os.path.realpath(os.path.join(root, *parts))
            if os.path.commonpath([full, root]) != root or not os.path.isfile(full):
                return None
            return full

        def do_GET(self):
            self.answer(with_body=True)

        def do_HEAD(self):
            self.answer(with_body=False)

        def refuse(self, code, text):
            body = (text + "\n").encode()
            self.send_response(code)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def answer(self, with_body):
            try:
                full = self.resolve()
            except UnicodeDecodeError:
                full = None
            if full is None:
                self.refuse(404, "Not found")
                return
            kind = TYPES.get(os.path.splitext(full)[1].lower(), "application/octet-stream")
            send, coding = full, None
            has_copies = any(os.path.isfile(full + s) for _, s in ENCODINGS)
            taken = accepted_encodings(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                if name in taken and os.path.isfile(full + suffix):
                    send, coding = full + suffix, name
                    break
            try:
                with open(send, "rb") as f:
                    body = f.read()
                stat = os.stat(send)
            except OSError:
                self.refuse(404, "Not found")
                return
            tag = '"%s%s"' % (hashlib.sha1(body).hexdigest()[:20], "-" + coding if coding else "")
            if tag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Cache-Control", "no-cache")
                if has_copies:
                    self.send_header("Vary", "Accept-Encoding")
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            if coding:
                self.send_header("Content-Encoding", coding)
            if has_copies:
                self.send_header("Vary", "Accept-Encoding")
            self.send_header("Cache-Control", "no-cache")
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
            self.send_header("X-Content-Type-Options", "nosniff")
            self.send_header("Access-Control-Allow-Origin", "*")
            self.end_headers()
            if with_body:
                self.wfile.write(body)

    return Handler


def serve(directory, bind="127.0.0.1", port=0, quiet=False):
    """A threaded server of `directory` (not yet serving); its port is server.server_address[1]."""
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer((bind, port), make_handler(directory, quiet))
    server.daemon_threads = True
    return server


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--directory", default="build/web")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        sys.exit("error: no web build in %s (./web.sh --build-only makes it)" % args.directory)
    server = serve(args.directory, args.bind, args.port, args.quiet)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
