#!/usr/bin/env bash
# The suite installed into a folder of its own stands alone: every binary
# there looks for its libraries beside itself and never in the build, the
# server table names only libraries that are there, and a program and a
# class library run from the folder load nothing from the build.
# usage: install.sh <cmake> <build folder> <file name of each deliverable>...
set -euo pipefail
cmake=$1 build=$(realpath "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tpv=$work/tpv
"$cmake" --install "$build" --prefix "$tpv" >"$work/install.log"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

for name in "$@" autocall; do
  [[ -f $tpv/$name ]] || fail "$name is not installed"
done
for entry in "$tpv"/automation-servers/*; do
  [[ -f $tpv/$(head -n1 "$entry") ]] || fail "the server entry $(basename "$entry") names $(head -n1 "$entry"), which is not installed"
done
[[ -f $tpv/automation-servers/TWLumoV2.LumoTillwarden ]] || fail "the server table lacks TWLumoV2.LumoTillwarden"

# A run path, where a binary has one, is the folder the binary lies in.
for file in "$tpv"/*; do
  [[ -f $file ]] && head -c4 "$file" | grep -q 'ELF' || continue
  paths=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p')
  [[ -z $paths || $paths == '$ORIGIN' ]] || fail "$(basename "$file") looks for libraries in $paths"
done

# Run from elsewhere, with nothing in the environment that leads to the
# build; the loader's trace names every object it looks for and loads.
home=$work/home
mkdir -p "$home/dosdevices"
: >"$work/answers"
run() {
  (cd "$work" && env -u LD_LIBRARY_PATH -u TW_BIN_DIR -u TW_AUTOMATION_SERVERS -u TW_PROGRAM_FOLDER \
    HOME="$home" TW_REGISTRY_FILE="$home/registry.ini" TW_DOSDEVICES="$home/dosdevices" \
    TW_MESSAGEBOX_ANSWERS="$work/answers" QT_QPA_PLATFORM=offscreen LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld" "$@")
}
# The trace lines of the last run that name the build; the trace is then cleared.
from_build() {
  cat "$work"/ld.* | grep -F "$build" || true
  rm -f "$work"/ld.*
}

# KOTPRINT in its own folder, with the point-of-sale databases and nothing
# to print: it opens them and ends without a box.
"$build/bin/CreatePosDatabases" "$tpv" >/dev/null
status=0
run "$tpv/KOTPRINT" 2>"$work/kotprint.err" || status=$?
((status == 0)) || fail "KOTPRINT ended with status $status: $(cat "$work/kotprint.err")"
grep -qF "calling init: $tpv/libplatform_debugout.so" "$work"/ld.* || fail "KOTPRINT did not load the folder's libplatform_debugout.so"
leaked=$(from_build)
[[ -z $leaked ]] || fail "KOTPRINT reached into the build: $leaked"

# The payment library through the folder's server table, by the script host.
status=0
out=$(printf 'ShowDecimals\nAmountFactor\n' | run "$tpv/autocall" TWLumoV2.LumoTillwarden 2>"$work/autocall.err") || status=$?
((status == 0)) || fail "autocall ended with status $status: $(cat "$work/autocall.err")"
expected=$'ShowDecimals -> 2 ErrorCode=0 ErrorDescription=\nAmountFactor -> 100 ErrorCode=0 ErrorDescription='
[[ $out == "$expected" ]] || fail "autocall TWLumoV2.LumoTillwarden printed: $out"
for library in libTWLumoV2.so libTWardenV2.so libFLATKEY.so libplatform_automation.so; do
  grep -qF "calling init: $tpv/$library" "$work"/ld.* || fail "autocall did not load the folder's $library"
done
leaked=$(from_build)
[[ -z $leaked ]] || fail "autocall reached into the build: $leaked"
exit $failed
