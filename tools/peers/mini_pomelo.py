#!/usr/bin/env python3
"""A minimal game server speaking the public Pomelo protocol, written apart
from the client (asyncio, standard library only), on 127.0.0.1 only.

It stands for a game server that someone else wrote: it answers in the
plainest forms the protocol and the game's routes allow.

Prints "PORT <n>" once it listens (--port 0 picks a free port), then serves
until it is terminated or its standard input closes.

Protocol:
  package   1 byte type, 3 bytes body length (big-endian), the body; types
            1 handshake, 2 handshake ack, 3 heartbeat, 4 data, 5 kick.
  handshake the reply is {"code": 200, "sys": {"heartbeat": --heartbeat}}:
            no route dictionary, no protobuf schemas, no "useDict" or
            "useProto" (with --heartbeat 0 not even "heartbeat": no
            heartbeats). Anything after the reply waits for the ack.
  heartbeat once acknowledged, a heartbeat every --heartbeat seconds, and one
            in answer to each of the client's.
  message   1 flag byte (type << 1 | route-compressed bit); a request carries
            its id in base-128 groups (low group first, high bit = more); a
            request, notify or push carries its route as 1 length byte and the
            text; the body is JSON text. A compressed route is refused with a
            kick, as no dictionary was handed out.

Routes (any other request is answered {"code": 200, "transId": <echo>}):
  connector.playerHandler.enterGame       checks "uid" (a whole number) and
      "token" (the text of --auth-token-file when given), else
      {"code": 401}; answers {"code": "200", "transId": "<echo as text>",
      "ts": <server time as a float>, "data": <a small player data tree>}
  connector.playerHandler.afterEnterGame  {"code": 200.0, "transId": <echo>,
      "data": {}} (no "roomId")
Notifies are never answered. With --verbose each message is printed as one
JSON line to standard error; protocol faults always are.
"""
import argparse
import asyncio
import json
import os
import signal
import sys
import threading
import time

HANDSHAKE, HANDSHAKE_ACK, HEARTBEAT, DATA, KICK = 1, 2, 3, 4, 5
REQUEST, NOTIFY, RESPONSE, PUSH = 0, 1, 2, 3


def package(kind, body=b""):
    return bytes([kind]) + len(body).to_bytes(3, "big") + body


def encode_id(number):
    out = bytearray()
    while True:
        group = number & 0x7F
        number >>= 7
        out.append(group | (0x80 if number else 0))
        if not number:
            return bytes(out)


def decode_message(body):
    """(type, id, route, JSON body) of a client message; raises ValueError."""
    if not body:
        raise ValueError("empty message")
    flag = body[0]
    kind, compressed = (flag >> 1) & 0x07, flag & 0x01
    at, number = 1, 0
    if kind == REQUEST:
        shift = 0
        while True:
            if at >= len(body) or shift > 28:
                raise ValueError("bad message id")
            byte = body[at]
            at += 1
            number |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                break
    elif kind != NOTIFY:
        raise ValueError("clients send only requests and notifies")
    if compressed:
        raise ValueError("compressed route without a dictionary")
    if at >= len(body):
        raise ValueError("no route")
    length = body[at]
    at += 1
    route = body[at:at + length].decode("utf-8")
    if len(route.encode("utf-8")) != length:
        raise ValueError("route cut short")
    at += length
    text = body[at:].decode("utf-8")
    return kind, number, route, json.loads(text) if text.strip() else {}


def player_data(uid):
    return {
        "tableDataKeys__": [],
        "player_info": {"uid": uid, "name": "mini player %d" % uid, "level": 12, "exp": 0, "vipLevel": 0,
                        "coin": 100, "diamond": 10, "energy": 60},
        "user_item": {},
        "user_task": {"dailyScore": 0},
        "user_mission": {"progress": 1},
        "today_first_login": 0,
    }


class Server:
    def __init__(self, heartbeat, auth_token, verbose):
        self.heartbeat = heartbeat
        self.auth_token = auth_token
        self.verbose = verbose

    def log(self, entry, always=False):
        if always or self.verbose:
            print("mini_pomelo: " + json.dumps(entry), file=sys.stderr, flush=True)

    def answer(self, route, request):
        trans_id = request.get("transId")
        if route == "connector.playerHandler.enterGame":
            uid = request.get("uid")
            if not isinstance(uid, int) or (self.auth_token is not None and request.get("token") != self.auth_token):
                return {"code": 401, "transId": trans_id, "data": "not signed in"}
            self.log({"route": "enterGame", "uid": uid, "relogin": request.get("relogin")})
            return {"code": "200", "transId": str(trans_id), "ts": time.time(), "data": player_data(uid)}
        if route == "connector.playerHandler.afterEnterGame":
            return {"code": 200.0, "transId": trans_id, "data": {}}
        return {"code": 200, "transId": trans_id}

    async def serve(self, reader, writer):
        acknowledged = asyncio.Event()
        beats = None
        try:
            while True:
                header = await reader.readexactly(4)
                body = await reader.readexactly(int.from_bytes(header[1:], "big"))
                kind = header[0]
                if kind == HANDSHAKE:
                    sys_part = {"heartbeat": self.heartbeat} if self.heartbeat else {}
                    writer.write(package(HANDSHAKE, json.dumps({"code": 200, "sys": sys_part}).encode()))
                elif kind == HANDSHAKE_ACK:
                    acknowledged.set()
                    if self.heartbeat and beats is None:
                        beats = asyncio.ensure_future(self.beat(writer))
                elif kind == HEARTBEAT:
                    if self.heartbeat:
                        writer.write(package(HEARTBEAT))
                elif kind == DATA:
                    if not acknowledged.is_set():
                        raise ValueError("data before the handshake ack")
                    message, number, route, request = decode_message(body)
                    self.log({"route": route, "kind": "request" if message == REQUEST else "notify",
                              "transId": request.get("transId") if isinstance(request, dict) else None})
                    if message == REQUEST:
                        reply = json.dumps(self.answer(route, request if isinstance(request, dict) else {}))
                        writer.write(package(DATA, bytes([RESPONSE << 1]) + encode_id(number) + reply.encode()))
                else:
                    raise ValueError("package type %d" % kind)
                await writer.drain()
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        except (ValueError, UnicodeDecodeError) as error:
            self.log({"error": str(error)}, always=True)
            try:
                writer.write(package(KICK, json.dumps({"reason": str(error)}).encode()))
                await writer.drain()
            except ConnectionError:
                pass
        finally:
            if beats is not None:
                beats.cancel()
            writer.close()

    async def beat(self, writer):
        try:
            while True:
                await asyncio.sleep(self.heartbeat)
                writer.write(package(HEARTBEAT))
                await writer.drain()
        except (ConnectionError, asyncio.CancelledError):
            pass


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--heartbeat", type=float, default=7, help="seconds; 0 for none")
    parser.add_argument("--auth-token-file", help="file holding the token enter-game must carry")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    token = None
    if args.auth_token_file:
        with open(args.auth_token_file, encoding="utf-8") as f:
            token = f.read().strip()
    heartbeat = int(args.heartbeat) if float(args.heartbeat).is_integer() else args.heartbeat
    server = await asyncio.start_server(Server(heartbeat, token, args.verbose).serve, "127.0.0.1", args.port)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


def stop_when_stdin_closes():
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    threading.Thread(target=stop_when_stdin_closes, daemon=True).start()
    asyncio.run(main())
