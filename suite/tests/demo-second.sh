#!/usr/bin/env bash
# A second demo started while one runs: it refuses before it builds or
# deletes anything, when it finds the controller service's ports taken
# (naming the program on them and how to end it), and when it finds the
# first one still building in its build folder, the ports still free; that
# first one then completes. Ports taken while it builds, or while its
# stand-in starts, end it with that word too, before any call.
# usage: demo-second.sh <source folder> <build folder>
set -euo pipefail
source_folder=$1 build=$2
work=$(mktemp -d)
occupant=
cleanup() {
  : >"$work/built"
  if [[ -n $occupant ]]; then
    kill "$occupant" 2>/dev/null || true
    wait "$occupant" 2>/dev/null || true
  fi
  [[ -s $work/occupant ]] && kill "$(cat "$work/occupant")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

# Ends unless the demo's output in $work/second.out holds each text.
says() {
  local text
  for text; do
    grep -qF -- "$text" "$work/second.out" && continue
    echo "FAIL: the second demo did not say \"$text\""
    failed=1
  done
}
# Runs the second demo on the build folder as it stands; it must end with
# status 1 and the texts, and leave the first one's picture where it is.
second_refuses() {
  local folder=$1 status=0
  shift
  mkdir -p "$folder/demo-pictures"
  echo picture >"$folder/demo-pictures/1-Cobrar-shown.png"
  BUILD_DIR=$folder TW_DEMO_BUILT=1 "$source_folder/scripts/demo" >"$work/second.out" 2>&1 || status=$?
  local before=$failed
  if ((status != 1)); then
    echo "FAIL: the second demo ended with status $status, not 1 ($1)"
    failed=1
  fi
  says "$@"
  if [[ ! -f $folder/demo-pictures/1-Cobrar-shown.png ]]; then
    echo "FAIL: the second demo deleted the first one's pictures ($1)"
    failed=1
  fi
  ((failed == before)) || cat "$work/second.out"
}
# The first demo's stand-in on the ports, its pid in $occupant.
occupy() {
  "$build/bin/TWarden" 8001,8002,123456 </dev/null >"$work/standin.log" 2>&1 &
  occupant=$!
  for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8002) 2>/dev/null && break; sleep 0.1; done
}
vacate() {
  kill "$occupant"
  wait "$occupant" 2>/dev/null || true
  occupant=
}

occupy
second_refuses "$work/build" "port 8001 is taken by pid $occupant ($build/bin/TWarden 8001,8002,123456)" \
  "kill $occupant"
vacate

# A cmake in front of the real one holds a demo's build until the test
# lets it go on (the build folder is built already).
mkdir "$work/path"
cat >"$work/path/cmake" <<EOS
#!/usr/bin/env bash
[[ \$1 == --build ]] || exit 0
: >"$work/building"
for _ in \$(seq 1200); do [[ -e "$work/built" ]] && exit 0; sleep 0.1; done
exit 1
EOS
chmod +x "$work/path/cmake"
# Starts a demo that builds, in the background as $demo, its output in the
# file; returns once it has reached its build.
start_building() {
  rm -f "$work/building" "$work/built"
  PATH=$work/path:$PATH BUILD_DIR=$build "$source_folder/scripts/demo" >"$1" 2>&1 &
  demo=$!
  for _ in $(seq 1200); do
    [[ -e $work/building ]] && return
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  cat "$1"
  echo "FAIL: the demo did not reach its build"
  exit 1
}

# The first demo building in this build folder.
start_building "$work/first.out"
occupant=$demo
second_refuses "$build" "demo: the build folder $build is taken"
: >"$work/built"
status=0
wait "$occupant" || status=$?
occupant=
if ((status != 0)) || ! grep -q '^Charge -> True PaidInValue=2000 PaidOutValue=750 ' "$work/first.out"; then
  cat "$work/first.out"
  echo "FAIL: the first demo did not complete (status $status) beside the second"
  failed=1
fi

# Another demo takes the ports while this one builds: once built, it
# refuses as it would have before, without starting its stand-in, and
# calls nothing.
start_building "$work/second.out"
building=$demo
occupy
: >"$work/built"
status=0
wait "$building" || status=$?
before=$failed
((status == 1)) || {
  echo "FAIL: the demo whose ports were taken while it built ended with status $status, not 1"
  failed=1
}
says "port 8001 is taken by pid $occupant"
! grep -E '^[A-Za-z]+ -> |TWarden: ' "$work/second.out" || {
  echo "FAIL: the demo whose ports were taken while it built started its stand-in or made calls"
  failed=1
}
((failed == before)) || cat "$work/second.out"
vacate

# Another demo takes the ports between this one's last look and its
# stand-in's listen: a stand-in in a build folder of links that, as it
# starts, starts the other demo's and then fails as the real one does.
mkdir -p "$work/links/bin"
for file in "$build/bin"/*; do ln -s "$file" "$work/links/bin/"; done
rm "$work/links/bin/TWarden"
cat >"$work/links/bin/TWarden" <<EOS
#!/usr/bin/env bash
"$build/bin/TWarden" 8001,8002,123456 </dev/null >/dev/null 2>&1 &
echo \$! >"$work/occupant"
for _ in \$(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8002) 2>/dev/null && break; sleep 0.1; done
echo "TWarden: cannot listen: The bound address is already in use" >&2
exit 1
EOS
chmod +x "$work/links/bin/TWarden"
status=0
BUILD_DIR=$work/links TW_DEMO_BUILT=1 "$source_folder/scripts/demo" >"$work/second.out" 2>&1 || status=$?
before=$failed
((status == 1)) || {
  echo "FAIL: the demo whose stand-in could not listen ended with status $status, not 1"
  failed=1
}
says "TWarden: cannot listen" "port 8001 is taken by pid $(cat "$work/occupant")"
! grep -E '^[A-Za-z]+ -> ' "$work/second.out" || {
  echo "FAIL: the demo whose stand-in could not listen made calls"
  failed=1
}
((failed == before)) || cat "$work/second.out"
exit $failed
