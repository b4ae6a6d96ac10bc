"""Identity tokens of the test identity service, shared by tools/peers/identity_peer.py,
which hands them out, and tools/peers/gateway_peer.py, which takes them for a game
sign-in: "zid." + the Base64url text of a JSON payload {"sub", "user_id", "claims",
"exp"} + "." + the hexadecimal HMAC-SHA256 of the part before it under the service's
key. Python's standard library only."""
import base64
import hashlib
import hmac
import json
import time

PREFIX = "zid."
LIFETIME_SECONDS = 3600


def _mac(key, text):
    return hmac.new(key.encode("utf-8"), text.encode("utf-8"), hashlib.sha256).hexdigest()


def make_token(key, sub, user_id, claims, lifetime=LIFETIME_SECONDS):
    payload = {"sub": sub, "user_id": user_id, "claims": claims, "exp": int(time.time()) + lifetime}
    body = base64.urlsafe_b64encode(json.dumps(payload, separators=(",", ":")).encode("utf-8")).decode("ascii").rstrip("=")
    signed = PREFIX + body
    return signed + "." + _mac(key, signed)


def check_token(key, token):
    """The payload of a token made with key that has not expired, else None."""
    if not isinstance(token, str) or not token.startswith(PREFIX) or token.count(".") != 2:
        return None
    signed, _, mac = token.rpartition(".")
    if not hmac.compare_digest(_mac(key, signed), mac):
        return None
    body = signed[len(PREFIX):]
    try:
        payload = json.loads(base64.urlsafe_b64decode(body + "=" * (-len(body) % 4)))
    except ValueError:
        return None
    if not isinstance(payload, dict) or payload.get("exp", 0) < time.time():
        return None
    return payload
