#!/usr/bin/env python3
"""The update server for the client's download tests: HTTP (HTTPS with --cert
and --key) on 127.0.0.1 only.

Prints "PORT <n>" once it listens (port 0 picks a free port), then serves until
it is terminated or its standard input closes, like http_test_server.py, whose
server it uses.

Content routes, GET and HEAD (a HEAD answers the headers its GET would):
  /bytes/<n>     n deterministic bytes (byte i is i % 251)
  /<path>        the file of that path under --files (404 when there is none)
A "Range: bytes=a-" (or "bytes=a-b") request gets 206 with the bytes from a
on, or 416 from past the end; with ranges switched off it gets 200 and the
whole body, as servers without range support answer.

Control routes (never logged, never faulty):
  POST /_peer/faults  {"fault": f, "at": a, "value": v, "times": n, "ranges": r}
      sets the fault f for the next n content requests of kind a (every one
      when "times" is absent), then answers normally again. a is "probe" (HEAD
      requests), "get" (GET requests) or "any" (the default). Faults:
        none          normal answers
        close-after   the headers, v bytes of the body, then the connection closes
        stall         the headers and v bytes of the body, then nothing for
                      STALL_SECONDS (a probe gets no answer at all)
        status        the status v with a short text body
        no-length     no Content-Length: the body ends when the connection closes
        wrong-length  a Content-Length v bytes off the true one (v may be
                      negative); the true body follows, then the connection closes
        refuse        the connection is reset at once, without an answer
      r (a boolean, kept until changed) switches range answers on or off.
  POST /_peer/reset   no fault, ranges on, an empty log
  GET  /_peer/log     the content requests so far, oldest first, as a JSON array
                      of {"method", "path", "range" (the header or null),
                      "connection" (a number per TCP connection, from 1)}
"""
import argparse
import http.server
import itertools
import json
import os
import re
import socket
import struct
import threading
import time

from http_test_server import serve

STALL_SECONDS = 30
CHUNK = 1 << 20
# The pattern of /bytes, long enough to slice any chunk from any phase.
CYCLE = bytes(range(251)) * (CHUNK // 251 + 2)


class State:
    lock = threading.Lock()
    fault = "none"
    at = "any"
    value = 0
    times = None  # None: every matching request
    ranges = True
    log = []
    connections = itertools.count(1)

    @classmethod
    def reset(cls):
        with cls.lock:
            cls.fault, cls.at, cls.value, cls.times, cls.ranges = "none", "any", 0, None, True
            cls.log = []

    @classmethod
    def take_fault(cls, method):
        """The fault that applies to this request (and counts it), else "none"."""
        kind = "probe" if method == "HEAD" else "get"
        with cls.lock:
            if cls.fault == "none" or cls.at not in ("any", kind):
                return "none", 0
            if cls.times is not None:
                if cls.times <= 0:
                    return "none", 0
                cls.times -= 1
            return cls.fault, cls.value


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out in separate writes: without this, the
    # body of a small answer waits for the client's delayed acknowledgement.
    disable_nagle_algorithm = True
    files = None  # the folder of the file routes, set by --files

    def log_message(self, format, *args):  # keep the test output quiet
        pass

    def setup(self):
        super().setup()
        self.connection_number = next(State.connections)

    def send_json(self, value, code=200):
        body = json.dumps(value).encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_plain(self, code, text, extra=None):
        body = text.encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        for name, value in (extra or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/_peer/reset":
            State.reset()
            return self.send_json({"ok": True})
        if self.path != "/_peer/faults":
            return self.send_plain(404, "no such route")
        try:
            wanted = json.loads(body or b"{}")
        except ValueError:
            return self.send_plain(400, "not JSON")
        with State.lock:
            if "fault" in wanted:
                State.fault = wanted["fault"]
                State.at = wanted.get("at", "any")
                State.value = int(wanted.get("value", 0))
                State.times = wanted.get("times")
            if "ranges" in wanted:
                State.ranges = bool(wanted["ranges"])
        return self.send_json({"ok": True})

    def do_GET(self):
        if self.path == "/_peer/log":
            with State.lock:
                return self.send_json(list(State.log))
        self.serve_content()

    def do_HEAD(self):
        self.serve_content()

    def resource(self):
        """(size, reader) of the requested resource, or None; reader(start, end)
        yields the bytes of [start, end) in chunks."""
        m = re.fullmatch(r"/bytes/(\d+)", self.path)
        if m:
            size = int(m.group(1))

            def pattern(start, end):
                while start < end:
                    n = min(CHUNK, end - start)
                    phase = start % 251
                    yield memoryview(CYCLE)[phase:phase + n]
                    start += n
            return size, pattern
        if not self.files:
            return None
        root = os.path.realpath(self.files)
        path = os.path.realpath(os.path.join(root, self.path.lstrip("/")))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None

        def read(start, end):
            with open(path, "rb") as f:
                f.seek(start)
                while start < end:
                    data = f.read(min(CHUNK, end - start))
                    if not data:
                        return
                    start += len(data)
                    yield data
        return os.path.getsize(path), read

    def serve_content(self):
        with State.lock:
            State.log.append({"method": self.command, "path": self.path, "range": self.headers.get("Range"),
                              "connection": self.connection_number})
            ranges = State.ranges
        fault, value = State.take_fault(self.command)
        if fault == "refuse":
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            return
        if fault == "status":
            return self.send_plain(value, "status %d" % value)
        if fault == "stall" and self.command == "HEAD":
            time.sleep(STALL_SECONDS)
            self.close_connection = True
            return
        found = self.resource()
        if found is None:
            return self.send_plain(404, "no such file")
        size, reader = found

        start, end, code = 0, size, 200
        wanted = self.headers.get("Range")
        if wanted and ranges:
            m = re.fullmatch(r"bytes=(\d+)-(\d*)", wanted.strip())
            if not m:
                return self.send_plain(400, "bad range")
            start = int(m.group(1))
            end = min(int(m.group(2)) + 1, size) if m.group(2) else size
            if start >= size or start >= end:
                return self.send_plain(416, "range not satisfiable", {"Content-Range": "bytes */%d" % size})
            code = 206

        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        if code == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, size))
        if fault == "no-length":
            self.send_header("Connection", "close")
            self.close_connection = True
        elif fault == "wrong-length":
            self.send_header("Content-Length", str(max(0, end - start + value)))
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(end - start))
        self.end_headers()
        if self.command == "HEAD":
            return

        limit = end
        if fault in ("close-after", "stall"):
            limit = min(end, start + max(0, value))
        for data in reader(start, limit):
            self.wfile.write(data)
        if fault == "stall":
            self.wfile.flush()
            time.sleep(STALL_SECONDS)
        if fault in ("close-after", "stall"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", help="PEM certificate chain; serves HTTPS when given")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--files", help="the folder whose files the content routes serve")
    args = parser.parse_args()
    Handler.files = args.files
    serve(Handler, args.port, args.cert, args.key)


if __name__ == "__main__":
    main()
