#!/bin/sh
# stop_by_signal.sh SIGNAL CODE CLIENT ARGS...: starts the client, sends it the
# signal once the login scene is in, and passes when it exits with CODE after
# its summary line.
signal=$1
expected=$2
shift 2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" >"$out" 2>&1 &
pid=$!
for _ in $(seq 300); do
  grep -q 'scene "LoginScene" loaded' "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -"$signal" "$pid"
wait "$pid"
code=$?
cat "$out"
[ "$code" -eq "$expected" ] || { echo "stop_by_signal: exit code $code, expected $expected" >&2; exit 1; }
grep -q "zarn_client: stopped by SIG$signal after" "$out" || { echo "stop_by_signal: no summary line" >&2; exit 1; }
