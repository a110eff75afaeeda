#!/usr/bin/env bash
# A second demo started while one runs: it refuses before it builds or
# deletes anything, when it finds the controller service's ports taken, and
# when it finds the first one still building in its build folder, the ports
# still free; that first one then completes.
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
  rm -rf "$work"
}
trap cleanup EXIT
failed=0

# Runs the second demo on the build folder as it stands; it must end with
# status 1 and the text, and leave the first one's picture where it is.
second_refuses() {
  local folder=$1 text=$2 status=0
  mkdir -p "$folder/demo-pictures"
  echo picture >"$folder/demo-pictures/1-Cobrar-shown.png"
  BUILD_DIR=$folder TW_DEMO_BUILT=1 "$source_folder/scripts/demo" >"$work/second.out" 2>&1 || status=$?
  local before=$failed
  if ((status != 1)); then
    echo "FAIL: the second demo ended with status $status, not 1 ($text)"
    failed=1
  fi
  if ! grep -qF -- "$text" "$work/second.out"; then
    echo "FAIL: the second demo did not say \"$text\""
    failed=1
  fi
  if [[ ! -f $folder/demo-pictures/1-Cobrar-shown.png ]]; then
    echo "FAIL: the second demo deleted the first one's pictures ($text)"
    failed=1
  fi
  ((failed == before)) || cat "$work/second.out"
}

# The first demo's stand-in on the ports, its build folder another one.
"$build/bin/TWarden" 8001,8002,123456 </dev/null >"$work/standin.log" 2>&1 &
occupant=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/8001) 2>/dev/null && break; sleep 0.1; done
second_refuses "$work/build" "port 8001 is taken"
kill "$occupant"
wait "$occupant" 2>/dev/null || true
occupant=

# The first demo building in this build folder: a cmake in front of the
# real one holds its build until the second demo has been tried (the build
# folder is built already).
mkdir "$work/path"
cat >"$work/path/cmake" <<EOF
#!/usr/bin/env bash
[[ \$1 == --build ]] || exit 0
: >"$work/building"
for _ in \$(seq 1200); do [[ -e "$work/built" ]] && exit 0; sleep 0.1; done
exit 1
EOF
chmod +x "$work/path/cmake"
PATH=$work/path:$PATH BUILD_DIR=$build "$source_folder/scripts/demo" >"$work/first.out" 2>&1 &
occupant=$!
for _ in $(seq 1200); do
  [[ -e $work/building ]] && break
  kill -0 "$occupant" 2>/dev/null || break
  sleep 0.1
done
if [[ ! -e $work/building ]]; then
  cat "$work/first.out"
  echo "FAIL: the first demo did not reach its build"
  exit 1
fi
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
exit $failed
