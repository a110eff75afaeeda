#!/usr/bin/env bash
# A second demo started while one runs: it finds the controller service's
# ports taken and refuses, leaving the pictures of the first one as they are.
# usage: demo-second.sh <source folder> <build folder>
set -euo pipefail
source_folder=$1 build=$2
work=$(mktemp -d)
occupant=
cleanup() {
  if [[ -n $occupant ]]; then
    kill "$occupant" 2>/dev/null || true
    wait "$occupant" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The first demo: its stand-in on the ports, and a picture it has left.
"$build/bin/TWarden" 8001,8002,123456 </dev/null >"$work/standin.log" 2>&1 &
occupant=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8001) 2>/dev/null && break; sleep 0.1; done
mkdir -p "$work/build/demo-pictures"
echo picture >"$work/build/demo-pictures/1-Cobrar-shown.png"

status=0
BUILD_DIR=$work/build TW_DEMO_BUILT=1 "$source_folder/scripts/demo" >"$work/out" 2>&1 || status=$?
failed=0
if ((status != 1)); then
  echo "FAIL: the second demo ended with status $status, not 1"
  failed=1
fi
if ! grep -q "port 8001 is taken" "$work/out"; then
  echo "FAIL: the second demo did not say that the port is taken"
  failed=1
fi
if [[ ! -f $work/build/demo-pictures/1-Cobrar-shown.png ]]; then
  echo "FAIL: the second demo deleted the first one's pictures"
  failed=1
fi
((failed == 0)) || cat "$work/out"
exit $failed
