#!/usr/bin/env python3
"""HTTP(S) test server for the client's transport tests, on 127.0.0.1 only.

Prints "PORT <n>" once it listens (port 0 picks a free port), then serves until
it is terminated or its standard input closes. Routes:

  GET  /bytes/<n>         n deterministic bytes (byte i is i % 251); honours a
                          "Range: bytes=a-" or "bytes=a-b" header with 206, and
                          answers 416 for a range past the end
  GET  /status/<code>     that status with a short text body
  GET  /whole/<n>         the n bytes of /bytes/<n>, whatever "Range" asks for
  GET  /stall/<n>         headers for n bytes, half of them, then nothing
  GET  /cut/<n>           headers for n bytes, half of them, then the connection closes
  GET  /silent            accepts the request and never answers
  GET  /endless           200 without a length, then bytes until the client hangs up
  GET  /redirect/<n>      302 to /bytes/<n>
  GET  /to-http/<port>/<n>  302 to http://127.0.0.1:<port>/bytes/<n>
  GET  /files/<path>      the file of that path under --files (404 when missing);
                          each request is counted
  GET  /hits/<path>       how many times /files/<path> was asked for, as text
  POST /echo              200 with a JSON object: method, body, and the request's
                          "X-Test" and "Content-Type" headers
"""
import argparse
import http.server
import json
import os
import re
import signal
import socketserver
import ssl
import sys
import threading
import time

STALL_SECONDS = 30


def pattern(start, end):
    return bytes(i % 251 for i in range(start, end))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # keep the test output quiet
        pass

    def send_plain(self, code, text, extra=None):
        body = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    files = None  # the folder of /files, set by --files
    hits = {}
    hits_lock = threading.Lock()

    def send_file(self, name):
        with self.hits_lock:
            self.hits[name] = self.hits.get(name, 0) + 1
        root = os.path.realpath(self.files or "")
        path = os.path.realpath(os.path.join(root, name))
        if not self.files or not path.startswith(root + os.sep) or not os.path.isfile(path):
            return self.send_plain(404, "no such file")
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/files/"):
            return self.send_file(self.path[len("/files/"):])
        if self.path.startswith("/hits/"):
            with self.hits_lock:
                count = self.hits.get(self.path[len("/hits/"):], 0)
            return self.send_plain(200, str(count))
        m = re.fullmatch(r"/(bytes|whole|stall|cut|redirect|status)/(\d+)", self.path)
        to_http = re.fullmatch(r"/to-http/(\d+)/(\d+)", self.path)
        if to_http:
            location = "http://127.0.0.1:%s/bytes/%s" % to_http.groups()
            return self.send_plain(302, "moved", {"Location": location})
        if self.path == "/silent":
            time.sleep(STALL_SECONDS)
            return
        if self.path == "/endless":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            chunk = pattern(0, 65536)
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                return
        if not m:
            return self.send_plain(404, "no such route")
        route, n = m.group(1), int(m.group(2))
        if route == "status":
            return self.send_plain(n, "status %d" % n)
        if route == "redirect":
            return self.send_plain(302, "moved", {"Location": "/bytes/%d" % n})
        if route == "bytes":
            return self.send_range(n)
        if route == "whole":
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.wfile.write(pattern(0, n))
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(n))
        self.end_headers()
        self.wfile.write(pattern(0, n // 2))
        self.wfile.flush()
        if route == "stall":
            time.sleep(STALL_SECONDS)
        else:
            self.close_connection = True
            self.connection.shutdown(2)

    def send_range(self, size):
        wanted = self.headers.get("Range")
        if not wanted:
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.write(pattern(0, size))
            return
        m = re.fullmatch(r"bytes=(\d+)-(\d*)", wanted.strip())
        if not m:
            return self.send_plain(400, "bad range")
        start = int(m.group(1))
        end = int(m.group(2)) + 1 if m.group(2) else size
        end = min(end, size)
        if start >= size or start >= end:
            return self.send_plain(416, "range not satisfiable", {"Content-Range": "bytes */%d" % size})
        self.send_response(206)
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size))
        self.send_header("Content-Length", str(end - start))
        self.end_headers()
        self.wfile.write(pattern(start, end))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path != "/echo":
            return self.send_plain(404, "no such route")
        reply = json.dumps({
            "method": "POST",
            "body": body.decode("utf-8", "replace"),
            "X-Test": self.headers.get("X-Test"),
            "Content-Type": self.headers.get("Content-Type"),
        }).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


class ModeSwitch:
    """The answer mode a test switched a peer to ({"mode": m, "times": n, ...}):
    taken by the next n requests (every one when n is absent), then "normal"
    again. Any thread."""

    def __init__(self):
        self._lock = threading.Lock()
        self._mode = {"mode": "normal"}
        self._left = None

    def set(self, wanted):
        with self._lock:
            self._mode, self._left = wanted, wanted.get("times")

    def take(self):
        with self._lock:
            mode = dict(self._mode)
            if self._left is not None:
                self._left -= 1
                if self._left <= 0:
                    self._mode, self._left = {"mode": "normal"}, None
            return mode


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64  # clients that connect at once are not dropped from the backlog
    tls = None

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the request's own thread, so a client that
        # refuses the certificate cannot hold up the others.
        if self.tls is not None:
            try:
                request = self.tls.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def serve(handler, port=0, cert=None, key=None):
    """Serves with handler on 127.0.0.1 (HTTPS when cert is given): prints
    "PORT <n>", then runs until terminated or standard input closes."""
    server = Server(("127.0.0.1", port), handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.tls = context
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", help="PEM certificate chain; serves HTTPS when given")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--files", help="the folder that /files serves")
    args = parser.parse_args()
    Handler.files = args.files
    serve(Handler, args.port, args.cert, args.key)


if __name__ == "__main__":
    main()
