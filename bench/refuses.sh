#!/bin/sh
# refuses.sh <program> [arguments...]: passes when the program refuses the
# arguments: a non-zero status, a message on standard error and nothing
# measured (no figures on standard output).
out=$("$@" 2>/tmp/refuses.$$)
status=$?
err=$(cat /tmp/refuses.$$)
rm -f /tmp/refuses.$$
printf '%s\n' "$err" >&2
if [ "$status" -eq 0 ] || [ -z "$err" ] || [ -n "$out" ]; then
  echo "not refused (status $status): $*" >&2
  exit 1
fi
