#!/bin/sh
# refuses.sh [--disk-full-after=<blocks>] <program> [arguments...]: passes
# when the program refuses the arguments: a non-zero status, a message on
# standard error and nothing measured (no figures on standard output). With
# the option, files the program writes cannot grow past that many 512-byte
# blocks, as on a disk that fills up.
case $1 in
  --disk-full-after=*)
    ulimit -f "${1#*=}"
    trap '' XFSZ
    shift
    ;;
esac
err=$(mktemp)
out=$("$@" 2>"$err")
status=$?
cat "$err" >&2
if [ "$status" -eq 0 ] || [ ! -s "$err" ] || [ -n "$out" ]; then
  rm -f "$err"
  echo "not refused (status $status): $*" >&2
  exit 1
fi
rm -f "$err"
