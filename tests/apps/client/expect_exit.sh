#!/bin/sh
# expect_exit.sh CODE REGEX COMMAND...: runs the command, shows its output, and
# passes when it exits with CODE and its output matches the extended REGEX.
expected=$1
pattern=$2
shift 2
out=$("$@" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq "$expected" ] || { echo "expect_exit: exit code $code, expected $expected" >&2; exit 1; }
printf '%s\n' "$out" | grep -Eq -- "$pattern" || { echo "expect_exit: no line matches: $pattern" >&2; exit 1; }
