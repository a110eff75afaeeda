#!/usr/bin/env bash
# The suite installed into a folder of its own stands alone: every binary
# there looks for its libraries beside itself and never in the build, the
# server table names only libraries that are there, and a program and a
# class library run from the folder load nothing from the build.
# The stand-ins lie apart in standins/ and run from there too: the
# point-of-sale databases made, and a till played against the machine.
# usage: install.sh <cmake> <build folder> <stand-in,stand-in...> <file name of each deliverable>...
set -euo pipefail
cmake=$1 build=$(realpath "$2")
IFS=, read -ra standins <<<"$3"
shift 3
work=$(mktemp -d)
machine=
trap '[[ -z $machine ]] || kill "$machine"; rm -rf "$work"' EXIT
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
for name in "${standins[@]}"; do
  [[ -f $tpv/standins/$name ]] || fail "the stand-in $name is not installed in standins/"
  [[ ! -e $tpv/$name ]] || fail "the stand-in $name is installed among the deliverables"
done
for entry in "$tpv"/standins/automation-servers/*; do
  [[ -f $tpv/standins/$(head -n1 "$entry") ]] || fail "the stand-ins' server entry $(basename "$entry") names $(head -n1 "$entry"), which is not installed"
done

# A run path, where a binary has one, is the folder the binary lies in;
# the stand-ins' is the folder above, the suite's.
runpath() {
  readelf -d "$1" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]/\2/p'
}
for file in "$tpv"/*; do
  [[ -f $file ]] && head -c4 "$file" | grep -q 'ELF' || continue
  paths=$(runpath "$file")
  [[ -z $paths || $paths == '$ORIGIN' ]] || fail "$(basename "$file") looks for libraries in $paths"
done
for name in "${standins[@]}"; do
  paths=$(runpath "$tpv/standins/$name")
  [[ -z $paths || $paths == '$ORIGIN/..' ]] || fail "the stand-in $name looks for libraries in $paths"
done

# Run from elsewhere, with nothing in the environment that leads to the
# build; the loader's trace names every object it looks for and loads.
home=$work/home
mkdir -p "$home/dosdevices"
: >"$work/answers"
environment=(env -u LD_LIBRARY_PATH -u TW_BIN_DIR -u TW_AUTOMATION_SERVERS -u TW_PROGRAM_FOLDER
  HOME="$home" TW_REGISTRY_FILE="$home/registry.ini" TW_DOSDEVICES="$home/dosdevices"
  TW_MESSAGEBOX_ANSWERS="$work/answers" QT_QPA_PLATFORM=offscreen LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/ld")
run() {
  (cd "$work" && "${environment[@]}" "$@")
}
# The trace lines of the last run that name the build; the trace is then cleared.
from_build() {
  cat "$work"/ld.* | grep -F "$build" || true
  rm -f "$work"/ld.*
}

# The point-of-sale databases, made by the installed stand-in.
status=0
run "$tpv/standins/CreatePosDatabases" "$tpv" >/dev/null 2>"$work/create.err" || status=$?
((status == 0)) || fail "CreatePosDatabases ended with status $status: $(cat "$work/create.err")"
[[ -f $tpv/PXDatos.MDB && -f $tpv/PXTransi.MDB ]] || fail "CreatePosDatabases made no PXDatos.MDB and PXTransi.MDB"
leaked=$(from_build)
[[ -z $leaked ]] || fail "CreatePosDatabases reached into the build: $leaked"

# KOTPRINT in its own folder, with the point-of-sale databases and nothing
# to print: it opens them and ends without a box.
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

# A till from the folder: the installed machine stand-in on the service's
# ports, and the installed point-of-sale stand-in calling the payment
# library through its own server table. With the ports held by another
# program the till cannot be tried: a CI run fails, another one skips it.
taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if taken 8001 || taken 8002; then
  [[ -z ${CI:-} ]] || fail "the ports 8001 and 8002 are taken: a CI run needs them"
  ((failed)) || echo "SKIPPED: the ports 8001 and 8002 are taken, so the till was not tried"
  ((failed)) || exit 77
  exit 1
fi
printf '[SOFTWARE\\Tillwarden\\TWLumo]\n"SecuritySeed"=dword:0001e240\n' >"$home/registry.ini"
(cd "$work" && exec "${environment[@]}" "$tpv/standins/TWarden" 8001,8002,123456 </dev/null >"$work/machine.out" 2>&1) &
machine=$!
for _ in $(seq 300); do
  grep -q '^TWarden listening' "$work/machine.out" || ! kill -0 "$machine" 2>/dev/null && break
  sleep 0.1
done
grep -q '^TWarden listening' "$work/machine.out" || fail "TWarden did not listen: $(cat "$work/machine.out")"
status=0
out=$(printf 'Connect\nPay 5\nDisconnect\nquit\n' | run "$tpv/standins/PosStandin" 2>"$work/till.err") || status=$?
((status == 0)) || fail "PosStandin ended with status $status: $(cat "$work/till.err")"
for result in 'Connect -> True ErrorCode=0 ' 'Pay -> True PaidOutValue=500 ErrorCode=0 ' 'Disconnect -> Empty ErrorCode=0 '; do
  grep -qF "$result" <<<"$out" || fail "PosStandin did not print \"$result...\": $out"
done
grep -qF "calling init: $tpv/standins/../libTWLumoV2.so" "$work"/ld.* || fail "PosStandin did not load the folder's libTWLumoV2.so"
leaked=$(from_build)
[[ -z $leaked ]] || fail "the stand-ins reached into the build: $leaked"
exit $failed
