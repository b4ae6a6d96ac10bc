#!/usr/bin/env python3
"""The publisher's identity service for the client's tests: HTTPS on 127.0.0.1 only
(--cert and --key are required: id tokens never travel in the clear).

Prints "PORT <n>" once it listens (port 0 picks a free port), then serves until it is
terminated or its standard input closes, like http_test_server.py, whose server it
uses. Every route takes a POST of a JSON object; tokens never travel in an address:
a request whose address carries a query is answered 400 (and recorded).

Routes:
  /v1/create_token     {"sub": text, "json": object}: a token of the subject (see
                       identity_tokens.py; "json" is kept in it as its claims) ->
                       {"id_token", "user_id"}, the subject's user id numbered 1001,
                       1002, ... in the order the subjects first come
  <login path>         (--login-path, default /v1/gamelogin) {"auth_data": text}: the
                       auth data, a JSON object {"id_token", "state"}, is checked: the
                       token must be one this service made and has not expired; the
                       state (standard Base64 of a JSON object with the texts
                       "platform", "environment", "application_id" and
                       "device_unique_identifier") must name the platform,
                       application and device the token's claims name, where they
                       name them -> {"verified": true, "user_id", "platform"}, or
                       {"verified": false, "reason"}
  /identity/tokeninfo  {"aid", "id_token", "platform"}: the player's description
                       {"pid", "platform", "name", "user_id", ...}, or 401
  Anything else: 404. A body that is not a JSON object: 400.

Control routes (plain JSON):
  POST /_peer/mode   {"mode": m, "times": n}: answer the next n requests (every one
                     without n) of the login path in mode m, then "normal" again:
      normal       as above
      refuse       {"verified": false, "reason": "refused by the test"}
      not-json     a body that is not JSON
      status-500   HTTP 500
      stall        the headers and half a body, then nothing
  GET  /_peer/last   {"requests": [{"method", "path", "body", "authorization"}, ...]
                     (every request so far, oldest first), "count"}
"""
import argparse
import base64
import binascii
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_test_server  # noqa: E402
import identity_tokens  # noqa: E402

STALL_SECONDS = 30
STATE_MEMBERS = ("platform", "environment", "application_id", "device_unique_identifier")


class State:
    lock = threading.Lock()
    key = ""
    login_path = "/v1/gamelogin"
    users = {}  # subject -> user id
    requests = []
    modes = http_test_server.ModeSwitch()

    @classmethod
    def user_of(cls, sub):
        with cls.lock:
            if sub not in cls.users:
                cls.users[sub] = 1001 + len(cls.users)
            return cls.users[sub]


def decode_state(text):
    try:
        state = json.loads(base64.b64decode(text, validate=True))
    except (ValueError, binascii.Error):
        return None
    if not isinstance(state, dict) or not all(isinstance(state.get(m), str) for m in STATE_MEMBERS):
        return None
    return state


def verify(auth_data):
    """The verdict on a sign-in's auth data."""
    try:
        data = json.loads(auth_data) if isinstance(auth_data, str) else None
    except ValueError:
        data = None
    if not isinstance(data, dict):
        return {"verified": False, "reason": "the auth data is no JSON object"}
    payload = identity_tokens.check_token(State.key, data.get("id_token"))
    if payload is None:
        return {"verified": False, "reason": "the id token is not one of ours or has expired"}
    state = decode_state(data.get("state"))
    if state is None:
        return {"verified": False, "reason": "the state is not a sign-in state"}
    claims = payload.get("claims") or {}
    for member in ("platform", "application_id", "device_unique_identifier"):
        if member in claims and claims[member] != state[member]:
            return {"verified": False, "reason": "the state's %s is not the token's" % member}
    return {"verified": True, "user_id": payload["user_id"], "platform": state["platform"]}


class Handler(http_test_server.Handler):
    def send_json(self, code, value):
        body = json.dumps(value).encode()
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def record(self, body):
        with State.lock:
            State.requests.append({"method": self.command, "path": self.path,
                                   "body": body.decode("utf-8", "replace"),
                                   "authorization": self.headers.get("Authorization")})

    def do_GET(self):
        if self.path == "/_peer/last":
            with State.lock:
                return self.send_json(200, {"requests": list(State.requests), "count": len(State.requests)})
        self.record(b"")
        self.send_json(404, {"error": "no such route"})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path == "/_peer/mode":
            State.modes.set(json.loads(body))
            return self.send_json(200, {})
        self.record(body)
        if "?" in self.path:
            return self.send_json(400, {"error": "no query: the values go in the body"})
        try:
            request = json.loads(body)
        except ValueError:
            request = None
        if not isinstance(request, dict):
            return self.send_json(400, {"error": "the body is no JSON object"})
        if self.path == "/v1/create_token":
            sub = request.get("sub")
            if not isinstance(sub, str) or not sub:
                return self.send_json(400, {"error": "no \"sub\""})
            claims = request.get("json") if isinstance(request.get("json"), dict) else {}
            user = State.user_of(sub)
            return self.send_json(200, {"id_token": identity_tokens.make_token(State.key, sub, user, claims),
                                        "user_id": user})
        if self.path == State.login_path:
            return self.login(request)
        if self.path == "/identity/tokeninfo":
            payload = identity_tokens.check_token(State.key, request.get("id_token"))
            if payload is None:
                return self.send_json(401, {"error": "unknown id token"})
            return self.send_json(200, {"pid": payload["user_id"], "platform": request.get("platform"),
                                        "name": payload["sub"], "user_id": payload["user_id"], "aid": 0,
                                        "locale": "ko", "is_pay": False})
        self.send_json(404, {"error": "no such route"})

    def login(self, request):
        mode = State.modes.take().get("mode", "normal")
        if mode == "status-500":
            return self.send_json(500, {"error": "the test's failure"})
        if mode == "not-json":
            body = b"this is not JSON"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            return self.wfile.write(body)
        if mode == "stall":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b'{"verified":')
            self.wfile.flush()
            time.sleep(STALL_SECONDS)
            return None
        if mode == "refuse":
            return self.send_json(200, {"verified": False, "reason": "refused by the test"})
        self.send_json(200, verify(request.get("auth_data")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert", required=True, help="PEM certificate chain")
    parser.add_argument("--key", required=True, help="PEM private key of --cert")
    parser.add_argument("--identity-key-file", required=True, help="file holding the key the tokens are signed with")
    parser.add_argument("--login-path", default="/v1/gamelogin", help="the path that checks a sign-in")
    args = parser.parse_args()
    with open(args.identity_key_file, encoding="utf-8") as f:
        State.key = f.read().strip()
    State.login_path = args.login_path
    http_test_server.serve(Handler, args.port, args.cert, args.key)


if __name__ == "__main__":
    main()
