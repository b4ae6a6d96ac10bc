#!/usr/bin/env python3
"""A battle room for the client's tests: the room's side of the UDP transport
(24-bit big-endian ack and payload length, then messages of index, body length
and JSON body; every datagram repeats the unacknowledged tail) with the
connect handshake and a few test commands.

It listens on 127.0.0.1 only, on a port the system chooses, and prints
"PORT <n>" on its first line of output; diagnostics go to stderr. It stops
when its standard input closes or after --max-seconds.

Faults, drawn from --seed, hit datagrams both ways: loss, bursts of lost
datagrams, duplicates, delays and reordering. --literal reads datagrams by the
original room's rule, which does not read a trailing message whose body is
empty (the position is compared with the payload length without the header).

Room behaviour (--mode): "accept" answers the connect request with res 0,
"refuse:N" with res N, "no-area-stage" accepts without "areaStage", "silent"
never answers. A connect request whose "sig" is not the MD5 of
"uid::id::code" (--code) is refused with res 2. After accepting, the room
sends --soak messages {"act":12,"n":i}, i from 1 (at most --soak-rate a second
of its own clock when that is set). Client commands: act 7
{"cid": n} is counted (in order from 1); act 13 is answered with act 13
{"got": count, "inOrder": bool, "acts": [the act of every client message in
order], "progress": [[ms since the connect reply, progress] of each act 2]}.

A scripted battle (--battle FILE, a JSON object written by the test):
  "connect"   members merged into the accepting reply ("areaStage",
              "report", ...); the reply of a later connection (a reconnect)
              has "areaStage" 2, every batch sent so far as its "report" and
              "startPlayTime", the milliseconds since the count-down
  "others"    messages relayed once the client's first act 2 has come (the
              other players' progress)
  "initial"   the "report" of each act 11 part, sent after "others" (and
              right after the reply of a reconnect)
  "countDown" the progress (0 to 100) at which act 3 goes out
  "batches"   [{"after": ms after the count-down, "report": {...}}]: act 4
              messages; after a reconnect the last "repeat" (default 0) of
              the batches already sent go out again
--record FILE: after each client message the room writes what it saw there
(a JSON object: "acts", "progress", "connections", "ended"); "ended" turns
true, and the file is written once more, when the client has acknowledged
every message of a scripted battle whose batches have all gone out (the
room's end, which a game server hears of).
A new connection (message 1, act 1, from another address) replaces the
client: its transport starts again from message 1.
"""
import argparse
import hashlib
import heapq
import json
import os
import random
import select
import signal
import socket
import sys
import time

MAX_DATAGRAM = 1200


def u24(data, at):
    return (data[at] << 16) | (data[at + 1] << 8) | data[at + 2]


def p24(value):
    return bytes(((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF))


def decode(data, literal):
    """(ack, [(index, body)]) of one datagram, or None when it is too short."""
    if len(data) < 6:
        return None
    ack, plen = u24(data, 0), u24(data, 3)
    messages = []
    if literal:
        if plen < 7 or len(data) < 7:
            return ack, messages
        pos, first = 6, True
        while first or (pos < plen and pos < len(data)):
            first = False
            if len(data) - pos < 6:
                break
            index, length = u24(data, pos), u24(data, pos + 3)
            if len(data) - pos - 6 < length:
                break
            messages.append((index, data[pos + 6:pos + 6 + length]))
            pos += 6 + length
        return ack, messages
    end = 6 + min(plen, len(data) - 6)
    pos = 6
    while pos < end:
        if end - pos < 6:
            break
        index, length = u24(data, pos), u24(data, pos + 3)
        if end - pos - 6 < length:
            break
        messages.append((index, data[pos + 6:pos + 6 + length]))
        pos += 6 + length
    return ack, messages


class Faults:
    def __init__(self, args, rng):
        self.args, self.rng, self.burst_left = args, rng, 0
        self.seen = self.lost = self.doubled = 0

    def schedule(self, now):
        """The delivery times of one datagram: none (lost), one or two."""
        a, r = self.args, self.rng
        self.seen += 1
        times = self._schedule(now, a, r)
        self.lost += not times
        self.doubled += len(times) > 1
        return times

    def _schedule(self, now, a, r):
        if self.burst_left > 0:
            self.burst_left -= 1
            return []
        if a.burst > 0 and r.random() < a.burst_chance:
            self.burst_left = a.burst - 1
            return []
        if r.random() < a.loss:
            return []
        copies = 2 if r.random() < a.dup else 1
        times = []
        for _ in range(copies):
            delay = r.random() * a.delay_ms / 1000.0
            if r.random() < a.reorder:
                delay += a.reorder_ms / 1000.0
            times.append(now + delay)
        return times


class Room:
    def __init__(self, args):
        self.args = args
        self.battle = None
        if args.battle:
            with open(args.battle, encoding="utf-8") as source:
                self.battle = json.load(source)
        self.acts = []
        self.progress = []
        self.accepted_at = None
        self.connections = 0
        self.others_sent = False
        self.count_down_at = None
        self.batches_sent = 0
        self.recv_index = 0
        self.send_index = 0
        self.target_ack = 0
        self.queue = []  # [(index, encoded)], ascending
        self.client = None
        self.accepted = False
        self.soak_next = 1
        self.commands = []
        self.in_order = True
        self.ended = False

    def queue_message(self, body):
        self.send_index += 1
        data = body.encode("utf-8")
        self.queue.append((self.send_index, p24(self.send_index) + p24(len(data)) + data))

    def package(self):
        self.queue = [m for m in self.queue if m[0] > self.target_ack]
        out, size = [], 6
        for _, encoded in self.queue:
            if size + len(encoded) > MAX_DATAGRAM:
                break
            out.append(encoded)
            size += len(encoded)
        return p24(self.recv_index) + p24(size - 6) + b"".join(out)

    def on_datagram(self, data):
        """Decodes one datagram; gives True when a reply should go out now."""
        decoded = decode(data, self.args.literal)
        if decoded is None:
            return False
        ack, messages = decoded
        if self.target_ack < ack <= self.send_index:
            self.target_ack = ack
        fresh = False
        for index, body in messages:
            if index != self.recv_index + 1:
                if index > self.recv_index + 1:
                    break
                continue
            self.recv_index = index
            if body:
                fresh = True
                self.on_body(body)
                self.record()
        if fresh:
            self.queue_message("")
        return fresh

    def on_body(self, body):
        try:
            message = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            print("peer: a body that is not JSON", file=sys.stderr)
            return
        act = message.get("act") if isinstance(message, dict) else None
        self.acts.append(act)
        if act == 2 and self.accepted_at is not None:
            self.progress.append([round((time.monotonic() - self.accepted_at) * 1000), message.get("progress")])
            self.on_progress(message.get("progress"))
        if act == 1:
            self.on_connect(message)
        elif act == 7:
            cid = message.get("cid")
            if cid != len(self.commands) + 1:
                self.in_order = False
            self.commands.append(cid)
        elif act == 13:
            self.queue_message(json.dumps({"act": 13, "got": len(self.commands), "inOrder": self.in_order,
                                           "acts": self.acts, "progress": self.progress}, separators=(",", ":")))

    def record(self):
        if not self.args.record:
            return
        seen = {"acts": self.acts, "progress": self.progress, "connections": self.connections, "ended": self.ended}
        with open(self.args.record + ".part", "w", encoding="utf-8") as out:
            json.dump(seen, out)
        os.replace(self.args.record + ".part", self.args.record)

    def send_json(self, message):
        self.queue_message(json.dumps(message, separators=(",", ":")))

    def on_progress(self, progress):
        battle = self.battle
        if battle is None:
            return
        if not self.others_sent:
            self.others_sent = True
            for other in battle.get("others", []):
                self.send_json(other)
            for part in battle.get("initial", []):
                self.send_json({"act": 11, "report": part})
        if self.count_down_at is None and isinstance(progress, int) and progress >= battle.get("countDown", 100):
            self.count_down_at = time.monotonic()
            self.send_json({"act": 3})

    def battle_due(self):
        """Sends the scripted batches that are due; True when one went out."""
        battle = self.battle
        if battle is None or self.count_down_at is None or not self.accepted:
            return False
        batches = battle.get("batches", [])
        elapsed = (time.monotonic() - self.count_down_at) * 1000
        sent = False
        while self.batches_sent < len(batches) and batches[self.batches_sent].get("after", 0) <= elapsed:
            self.send_json({"act": 4, "report": batches[self.batches_sent]["report"]})
            self.batches_sent += 1
            sent = True
        return sent

    def check_ended(self):
        """Records the end once every batch went out and was acknowledged."""
        batches = self.battle.get("batches", []) if self.battle else []
        if self.ended or not batches or self.batches_sent < len(batches) or self.target_ack < self.send_index:
            return
        self.ended = True
        self.record()

    def new_connection(self, address):
        """Another client address opened a connection: the transport starts again."""
        self.client = address
        self.recv_index = self.send_index = self.target_ack = 0
        self.queue = []

    def on_connect(self, message):
        mode = self.args.mode
        if mode == "silent":
            return
        text = "%s::%s::%s" % (message.get("uid"), message.get("id"), self.args.code)
        if message.get("sig") != hashlib.md5(text.encode("utf-8")).hexdigest():
            reply = {"act": 1, "res": 2}
        elif mode.startswith("refuse:"):
            reply = {"act": 1, "res": int(mode.split(":", 1)[1])}
        elif mode == "no-area-stage":
            reply = {"act": 1, "res": 0, "report": {}}
        else:
            # The mission asked for comes back, so a test can see what was sent.
            reply = {"act": 1, "res": 0, "areaStage": 1, "mid": message.get("mid"), "report": {}}
            rejoin = self.battle is not None and self.connections > 0
            if self.battle is not None:
                reply.update(self.battle.get("connect", {}))
                if rejoin:
                    reply.update(self.catch_up())
            self.connections += 1
            self.accepted = True
            self.accepted_at = time.monotonic()
            self.queue_message(json.dumps(reply, separators=(",", ":")))
            # A client that joins a running battle loads without telling its
            # progress: its initial data follows the reply at once.
            if rejoin:
                for part in self.battle.get("initial", []):
                    self.send_json({"act": 11, "report": part})
            return
        self.queue_message(json.dumps(reply, separators=(",", ":")))

    def catch_up(self):
        """The reply of a reconnect: every batch sent so far, and the time since the count-down."""
        batches = self.battle.get("batches", [])
        report = json.loads(json.dumps(self.battle.get("connect", {}).get("report", {})))
        for batch in batches[:self.batches_sent]:
            for key, records in batch["report"].items():
                report.setdefault(key, []).extend(records)
        # The repeated batches arrive once more with the next act 4 messages.
        self.batches_sent = max(0, self.batches_sent - self.battle.get("repeat", 0))
        started = self.count_down_at if self.count_down_at is not None else time.monotonic()
        return {"areaStage": 2, "report": report, "startPlayTime": round((time.monotonic() - started) * 1000)}

    def soak_due(self):
        if not self.accepted or self.soak_next > self.args.soak or len(self.queue) >= 64:
            return False
        if self.args.soak_rate > 0 and self.soak_next > self.args.soak_rate * (time.monotonic() - self.accepted_at) + 1:
            return False
        self.queue_message(json.dumps({"act": 12, "n": self.soak_next}, separators=(",", ":")))
        self.soak_next += 1
        return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--loss", type=float, default=0.0)
    parser.add_argument("--dup", type=float, default=0.0)
    parser.add_argument("--reorder", type=float, default=0.0)
    parser.add_argument("--reorder-ms", type=float, default=30.0)
    parser.add_argument("--delay-ms", type=float, default=0.0)
    parser.add_argument("--burst", type=int, default=0)
    parser.add_argument("--burst-chance", type=float, default=0.0)
    parser.add_argument("--literal", action="store_true")
    parser.add_argument("--mode", default="accept")
    parser.add_argument("--code", default="")
    parser.add_argument("--code-file", default="", help="the code read from a file (kept off the command line)")
    parser.add_argument("--soak", type=int, default=0)
    parser.add_argument("--soak-rate", type=float, default=0.0, help="soak messages a second; 0: as fast as acknowledged")
    parser.add_argument("--resend-ms", type=float, default=100.0)
    parser.add_argument("--max-seconds", type=float, default=120.0)
    parser.add_argument("--battle", default="")
    parser.add_argument("--record", default="")
    args = parser.parse_args()
    if args.code_file:
        with open(args.code_file, encoding="utf-8") as code:
            args.code = code.read().strip()

    rng = random.Random(args.seed)
    faults = Faults(args, rng)
    room = Room(args)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.setblocking(False)
    print("PORT %d" % sock.getsockname()[1], flush=True)

    events = []  # (time, seq, kind, data)
    start = time.monotonic()
    stdin = sys.stdin.fileno()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        serve(args, room, faults, sock, events, start, stdin)
    finally:
        sock.close()
        print("peer: %d datagrams, %d lost, %d doubled" % (faults.seen, faults.lost, faults.doubled), file=sys.stderr)


def serve(args, room, faults, sock, events, start, stdin):
    seq = 0
    next_resend = start

    def emit(now):
        nonlocal seq
        if room.client is None:
            return
        data = room.package()
        for at in faults.schedule(now):
            seq += 1
            heapq.heappush(events, (at, seq, "out", data))

    while time.monotonic() - start < args.max_seconds:
        now = time.monotonic()
        wait = min(next_resend, events[0][0] if events else next_resend) - now
        readable, _, _ = select.select([sock, stdin], [], [], max(0.0, min(wait, 0.05)))
        now = time.monotonic()
        if stdin in readable and not os.read(stdin, 4096):
            break
        if sock in readable:
            for _ in range(256):
                try:
                    data, address = sock.recvfrom(65536)
                except BlockingIOError:
                    break
                if room.client is None:
                    room.client = address
                if address != room.client:
                    decoded = decode(data, args.literal)
                    if not decoded or not decoded[1] or decoded[1][0][0] != 1:
                        continue
                    try:
                        first = json.loads(decoded[1][0][1].decode("utf-8"))
                    except (UnicodeDecodeError, ValueError):
                        continue
                    if not isinstance(first, dict) or first.get("act") != 1:
                        continue
                    room.new_connection(address)
                for at in faults.schedule(now):
                    seq += 1
                    heapq.heappush(events, (at, seq, "in", data))
        while events and events[0][0] <= now:
            _, _, kind, data = heapq.heappop(events)
            if kind == "out":
                try:
                    sock.sendto(data, room.client)
                except OSError:
                    pass
            elif room.on_datagram(data):
                emit(now)
            room.check_ended()
        if sum(1 for _ in range(8) if room.soak_due()) or room.battle_due():
            emit(now)
        if now >= next_resend:
            next_resend = now + args.resend_ms / 1000.0
            if room.queue:
                emit(now)


if __name__ == "__main__":
    main()
