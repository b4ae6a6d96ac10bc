#!/usr/bin/env python3
"""The game gateway for the client's tests: HTTPS (plain HTTP without --cert)
on 127.0.0.1 only.

Prints "PORT <n>" once it listens (port 0 picks a free port), then serves until
it is terminated or its standard input closes, like http_test_server.py, whose
server it uses. The body cipher is AES-256-CBC with PKCS#7 padding in standard
Base64; the key is the SHA-256 of the gateway key text and the IV its first 16
bytes. The cipher runs in the openssl command, so the peer shares no code with
the client.

Gateway routes (any POST path not under /_peer/):
  A text/plain body is deciphered and parsed as a JSON object. When it carries
  "sig", that must be the MD5 of channel::uuid::ts::key (else code 401). The
  answer is the enciphered envelope {"code": 200, "data": <the request>}; a
  body that does not decipher or parse gets code 400.
  A multipart/form-data body is answered {"code": 200, "data": {"bytes": n}}.
  With --game-port, two routes answer as the game's gateway does, once the
  request is read and its "sig" checked (without it they echo like the rest):
    /api/init_game         the start-up reply: versions, update lists, the
                           server's time zone and three server zones
                           (--min-client-version sets "client_version"),
                           and "file_digests", the size and SHA-256 of every
                           file the update may download: with --update-files
                           DIR, of each file of DIR/addon, DIR/patch,
                           DIR/configures and DIR/locale (by kind and name),
                           "assets_list" then being the names of DIR/patch in
                           name order; --patch-url sets "patch_url". When
                           DIR/versions.json holds {"locale_ver": v,
                           "configures": {key: [version, name]}}, the reply
                           carries them, with "configure_sizes" the sizes of
                           DIR/configures/<name>.bbb
    /api/enter_game_debug  the developer sign-in: {"uid", "authToken",
                           "connector": {"host": "127.0.0.1", "port":
                           --game-port}}; the request's "token" must be the
                           one in --developer-token-file when that is given
                           (else code 403); the authorisation token is the
                           text of --auth-token-file (a random one without)
    /api/enter_game        with --identity-key-file, the platform sign-in: the
                           request's "token" must be an id token of the identity
                           service (identity_peer.py, signed with that key), and
                           "uid" and "userid" its user id (else code 403); the
                           answer is the developer sign-in's
  With --locale-dir, GET /get_locale/<name> answers the bytes of the file of
  that name in the folder (404 when there is none); the mode's "status-500"
  (below) answers it with HTTP 500 instead, and counts as one of its "times".
  With --update-files DIR, GET and HEAD /get_locale/<name> (without
  --locale-dir) and /get_configure/<name> answer the files of DIR/locale and
  DIR/configures the same way.
  With --loose, these two answer in the looser forms other gateways use: the
  envelope's "code" and every number as text ("200", "3010"), "gmtOffset" as a
  number, "configure_version" as a number, no "isSDKTest" and no optional keys.

Control routes (plain JSON, never enciphered):
  POST /_peer/mode   {"mode": m, "times": n, "code": c, "data": d}: answer the
                     next n gateway requests (every one when n is absent) in
                     mode m, then go back to "normal". Modes:
      normal       as above
      code         the envelope {"code": c, "data": d}
      not-base64   a body that is not Base64
      wrong-key    an envelope enciphered with another key
      not-json     enciphered text that is not JSON
      no-code      an enciphered envelope without "code"
      text-code    an enciphered envelope whose "code" is the text "200"
      float-code   an enciphered envelope whose "code" is the float 200.0
      word-code    an enciphered envelope whose "code" is the text "OK"
      one-char     the one-character body "A"
      empty        an empty body
      status-500   HTTP 500 with an enciphered envelope of code 200
      reset        half of the body, then a connection reset
      stall        the headers and half of the body, then nothing
      trickle      the normal answer in small pieces with pauses
      endless      a body without a length that never ends (until the client
                   closes the connection)
      huge-length  a body that declares 10^12 bytes and streams without end
  GET  /_peer/last   the last gateway request: {"path", "content_type",
                     "body_b64" (the raw bytes), "plain" (its deciphered text
                     or null), "count" (gateway requests so far),
                     "locale_gets" (locale downloads asked for so far)}
  --mode m starts in mode m (every request), for a client that is started
  against the peer with no chance to set one first.
"""
import argparse
import base64
import hashlib
import json
import os
import secrets
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_test_server  # noqa: E402
import identity_tokens  # noqa: E402

STALL_SECONDS = 30


class Cipher:
    def __init__(self, key_text):
        raw = key_text.encode("utf-8")
        self.key = hashlib.sha256(raw).hexdigest()
        self.iv = raw[:16].hex()

    def _run(self, args, data):
        done = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", self.key, "-iv", self.iv] + args,
                              input=data, capture_output=True)
        if done.returncode != 0:
            raise ValueError("openssl: " + done.stderr.decode("utf-8", "replace").strip())
        return done.stdout

    def encipher(self, text):
        return base64.b64encode(self._run([], text.encode("utf-8"))).decode("ascii")

    def decipher(self, b64):
        return self._run(["-d"], base64.b64decode(b64, validate=True)).decode("utf-8")


class State:
    lock = threading.Lock()
    cipher = None
    other_cipher = Cipher("fedcba9876543210")
    gateway_key = ""
    modes = http_test_server.ModeSwitch()
    last = None
    count = 0
    locale_gets = 0
    locale_dir = None
    loose = False
    update_files = None
    patch_url = "https://127.0.0.1/patch/"


def startup_reply():
    zones = [{"_id": 1000 + i, "region": 1 + i // 2, "name": "zone %d" % (i + 1), "state": 1} for i in range(3)]
    if State.loose:
        return {
            "client_version": State.min_client_version, "locale_ver": "1", "configure_version": 7,
            "time_zone": {"gmtOffset": 28800},
            "zones": [{"_id": str(z["_id"]), "region": float(z["region"]), "name": z["name"]} for z in zones],
        }
    locale_ver, configures, sizes = update_versions()
    return {
        "addon_list": [], "assets_list": update_assets(), "patch_url": State.patch_url,
        "video_link": "", "client_version": State.min_client_version,
        "qq_group": {"id": "0", "key": ""}, "announcement": {"title": "test peer", "content": ""},
        "locale_ver": locale_ver, "configure_version": "1.0.1", "configures": configures, "configure_sizes": sizes,
        "time_zone": {"gmtOffset": "28800"}, "zones": zones, "isSDKTest": False,
        "file_digests": update_digests(),
    }


def update_digests():
    """{kind: {name: {"size", "sha256"}}} of the files under --update-files."""
    out = {}
    for kind in ("addon", "patch", "configures", "locale"):
        folder = os.path.join(State.update_files, kind) if State.update_files else None
        files = {}
        if folder and os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        data = f.read()
                    files[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
        out[kind] = files
    return out


def update_versions():
    """The locale version, the table versions and their sizes of DIR/versions.json."""
    path = os.path.join(State.update_files, "versions.json") if State.update_files else None
    if not path or not os.path.isfile(path):
        return "1", {}, {}
    with open(path, encoding="utf-8") as f:
        versions = json.load(f)
    configures = versions.get("configures", {})
    sizes = {}
    for key, (_, name) in configures.items():
        table = os.path.join(State.update_files, "configures", name + ".bbb")
        if os.path.isfile(table):
            sizes[key] = os.path.getsize(table)
    return str(versions.get("locale_ver", "1")), configures, sizes


def update_assets():
    folder = os.path.join(State.update_files, "patch") if State.update_files else None
    if not folder or not os.path.isdir(folder):
        return []
    return sorted(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)))


def envelope(code, data):
    if State.loose and code == 200:
        code = "200"
    return json.dumps({"code": code, "data": data}, separators=(",", ":"))


def signed_in(request):
    """The answer of a sign-in: the user, the session's token and the game server."""
    if State.loose:
        return envelope(200, {"uid": str(request["uid"]), "authToken": State.auth_token,
                              "connector": {"host": "127.0.0.1", "port": str(State.game_port)}})
    return envelope(200, {"uid": request["uid"], "authToken": State.auth_token,
                          "connector": {"host": "127.0.0.1", "port": State.game_port}})


class Handler(http_test_server.Handler):
    def send_body(self, code, body, content_type="text/plain"):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_HEAD(self):
        folder, name = self.update_file_route()
        if folder is None:
            return self.send_body(404, b"no such route")
        return self.serve_file(folder, name, head=True)

    def update_file_route(self):
        """(folder, name) of a file route of --update-files, else (None, None)."""
        if not State.update_files:
            return None, None
        for prefix, kind in (("/get_configure/", "configures"), ("/get_locale/", "locale")):
            if self.path.startswith(prefix) and not (kind == "locale" and State.locale_dir):
                return os.path.join(State.update_files, kind), self.path[len(prefix):]
        return None, None

    def serve_file(self, folder, name, head=False):
        # A bare file name only: nothing outside the folder is served.
        path = os.path.join(folder, name)
        if not name or "/" in name or "\\" in name or name.startswith(".") or not os.path.isfile(path):
            return self.send_body(404, b"no such file")
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not head:
            self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/get_locale/") and State.locale_dir:
            return self.locale_file(self.path[len("/get_locale/"):])
        folder, name = self.update_file_route()
        if folder is not None:
            return self.serve_file(folder, name)
        if self.path != "/_peer/last":
            return self.send_body(404, b"no such route")
        with State.lock:
            last = dict(State.last or {})
            last["count"] = State.count
            last["locale_gets"] = State.locale_gets
        self.send_body(200, json.dumps(last).encode(), "application/json")

    def locale_file(self, name):
        with State.lock:
            State.locale_gets += 1
        if State.modes.take().get("mode") == "status-500":
            return self.send_body(500, b"locale download refused")
        # A bare file name only: nothing outside the folder is served.
        path = os.path.join(State.locale_dir, name)
        if not name or "/" in name or "\\" in name or name.startswith(".") or not os.path.isfile(path):
            return self.send_body(404, b"no such locale file")
        with open(path, "rb") as f:
            self.send_body(200, f.read(), "application/octet-stream")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/_peer/mode":
            State.modes.set(json.loads(body))
            return self.send_body(200, b"{}", "application/json")
        if self.path.startswith("/_peer/"):
            return self.send_body(404, b"no such route")

        content_type = self.headers.get("Content-Type", "")
        plain = None
        if content_type.startswith("text/plain"):
            try:
                plain = State.cipher.decipher(body.decode("ascii"))
            except (ValueError, UnicodeDecodeError):
                plain = None
        with State.lock:
            State.count += 1
            State.last = {"path": self.path, "content_type": content_type,
                          "body_b64": base64.b64encode(body).decode("ascii"), "plain": plain}
        self.answer(State.modes.take(), content_type, body, plain)

    def normal_answer(self, content_type, body, plain):
        if content_type.startswith("multipart/form-data"):
            return envelope(200, {"bytes": len(body)})
        try:
            request = json.loads(plain) if plain is not None else None
        except ValueError:
            request = None
        if not isinstance(request, dict):
            return envelope(400, "cannot read the request")
        if "sig" in request:
            text = "%s::%s::%s::%s" % (request.get("channel"), request.get("uuid"), request.get("ts"), State.gateway_key)
            if hashlib.md5(text.encode("utf-8")).hexdigest() != request["sig"]:
                return envelope(401, "bad sig")
        if State.game_port and self.path == "/api/init_game":
            return envelope(200, startup_reply())
        if State.game_port and State.identity_key and self.path == "/api/enter_game":
            payload = identity_tokens.check_token(State.identity_key, request.get("token"))
            if payload is None:
                return envelope(403, "not an id token of the identity service")
            if request.get("uid") != payload["user_id"] or request.get("userid") != str(payload["user_id"]):
                return envelope(403, "the sign-in's user is not the id token's")
            return signed_in(request)
        if State.game_port and self.path == "/api/enter_game_debug":
            if State.developer_token is not None and request.get("token") != State.developer_token:
                return envelope(403, "bad developer token")
            if not isinstance(request.get("uid"), int):
                return envelope(400, "uid is not an integer")
            return signed_in(request)
        return envelope(200, request)

    def answer(self, mode, content_type, body, plain):
        name = mode.get("mode", "normal")
        cipher = State.cipher
        if name == "code":
            return self.send_body(200, cipher.encipher(envelope(mode["code"], mode.get("data"))).encode())
        fixed = {
            "not-base64": lambda: b"this is not base64!",
            "wrong-key": lambda: State.other_cipher.encipher(envelope(200, {})).encode(),
            "not-json": lambda: cipher.encipher("{\"code\":200,").encode(),
            "no-code": lambda: cipher.encipher(json.dumps({"data": {}})).encode(),
            "text-code": lambda: cipher.encipher(json.dumps({"code": "200", "data": {}})).encode(),
            "float-code": lambda: cipher.encipher(json.dumps({"code": 200.0, "data": {}})).encode(),
            "word-code": lambda: cipher.encipher(json.dumps({"code": "OK", "data": {}})).encode(),
            "one-char": lambda: b"A",
            "empty": lambda: b"",
        }
        if name in fixed:
            return self.send_body(200, fixed[name]())
        reply = cipher.encipher(self.normal_answer(content_type, body, plain)).encode()
        if name == "status-500":
            return self.send_body(500, reply)
        if name in ("reset", "stall"):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply[: len(reply) // 2])
            self.wfile.flush()
            if name == "stall":
                time.sleep(STALL_SECONDS)
                return
            self.close_connection = True
            raw = self.connection
            if isinstance(raw, ssl.SSLSocket):
                raw = socket.socket(fileno=raw.detach())
            # A zero linger makes close send a reset instead of an orderly end.
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            raw.close()
            return
        if name in ("endless", "huge-length"):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            if name == "huge-length":
                self.send_header("Content-Length", str(10 ** 12))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            chunk = b"A" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except (OSError, ssl.SSLError):
                pass  # the client gave up, as it should
            return
        if name == "trickle":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            for start in range(0, len(reply), 700):
                self.wfile.write(reply[start:start + 700])
                self.wfile.flush()
                time.sleep(0.02)
            return
        self.send_body(200, reply)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", help="PEM certificate chain; plain HTTP without it")
    parser.add_argument("--key", help="PEM private key of --cert")
    parser.add_argument("--gateway-key-file", required=True, help="file holding the test gateway key text")
    parser.add_argument("--game-port", type=int, default=0, help="the game server's port for the sign-in reply")
    parser.add_argument("--min-client-version", default="0.0.1")
    parser.add_argument("--developer-token-file", help="file holding the developer token the sign-in must carry")
    parser.add_argument("--auth-token-file", help="file holding the authorisation token the sign-in hands out")
    parser.add_argument("--locale-dir", help="folder whose files GET /get_locale/<name> serves")
    parser.add_argument("--loose", action="store_true", help="answer the game routes in looser forms")
    parser.add_argument("--identity-key-file", help="file holding the identity service's key (the platform sign-in)")
    parser.add_argument("--mode", default="normal", help="the mode of every request until /_peer/mode changes it")
    parser.add_argument("--update-files", help="folder of the update's files, listed in the start-up reply")
    parser.add_argument("--patch-url", help="the start-up reply's \"patch_url\"")
    args = parser.parse_args()
    State.modes.set({"mode": args.mode})
    if bool(args.cert) != bool(args.key):
        parser.error("--cert and --key go together")
    State.loose = args.loose
    State.locale_dir = args.locale_dir
    State.update_files = args.update_files
    if args.patch_url:
        State.patch_url = args.patch_url
    State.game_port = args.game_port
    State.identity_key = None
    if args.identity_key_file:
        with open(args.identity_key_file, encoding="utf-8") as f:
            State.identity_key = f.read().strip()
    State.min_client_version = args.min_client_version
    State.developer_token = None
    if args.developer_token_file:
        with open(args.developer_token_file, encoding="utf-8") as f:
            State.developer_token = f.read().strip()
    if args.auth_token_file:
        with open(args.auth_token_file, encoding="utf-8") as f:
            State.auth_token = f.read().strip()
    else:
        State.auth_token = secrets.token_hex(16)

    with open(args.gateway_key_file, encoding="utf-8") as f:
        State.gateway_key = f.read().strip()
    State.cipher = Cipher(State.gateway_key)

    http_test_server.serve(Handler, args.port, args.cert, args.key)


if __name__ == "__main__":
    main()
