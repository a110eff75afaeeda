#!/usr/bin/env bash
# The demo's headless road (scripts/demo) on the build as it stands: it ends
# well, and each operation of the point of sale and of the operator gives
# the result the road plays for, in this order. A stand-in that ends under
# it is told in the demo's own words.
# usage: demo.sh <source folder> <build folder>
set -euo pipefail
build=$2
work=$(mktemp -d)
out=$work/out
trap 'rm -rf "$work"' EXIT
status=0
BUILD_DIR=$build TW_DEMO_BUILT=1 "$1/scripts/demo" >"$out" 2>&1 || status=$?
if ((status != 0)); then
  cat "$out"
  echo "FAIL: the demo ended with status $status"
  exit 1
fi
expected=(
  'Connect -> True ErrorCode=0 '
  'Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0 '
  'Pay -> True PaidOutValue=500 ErrorCode=0 '
  'CashBoxControl -> True CoinsValueInCB=0 NotesValueInCB=2000 '
  'Connect -> True ErrorCode=0 '
  'AddChange -> True PaidInValue=400 ErrorCode=0 '
  'Change -> True PaidInValue=500 PaidOutValue=500 ErrorCode=0 '
  'CashBoxControl -> True '
)
results=$(grep -E '^[A-Za-z]+ -> ' "$out" || true)
next=0
while IFS= read -r line; do
  ((next < ${#expected[@]})) && [[ $line == "${expected[next]}"* ]] && next=$((next + 1))
done <<<"$results"
if ((next < ${#expected[@]})); then
  cat "$out"
  echo "FAIL: no result \"${expected[next]}...\" after the ones before it"
  exit 1
fi

# A program killed under the demo, in a build folder of links where it is a
# script: autocall or the till killing itself at its start, or the machine stand-in
# killed once the point of sale's part is over, before the operator's (by
# an autocall that does so after the real one). The demo fails with its
# status and a line of its own, and neither bash's report of a program a
# signal ended nor a broken pipe ends it.
declare -A scripts
scripts[itself]='kill -KILL $$'
scripts[standin]='status=0
"$real" "$@" || status=$?
standin=$(pgrep -P "$PPID" -x TWarden)
kill -KILL "$standin"
for _ in $(seq 1000); do
  read -r state 2>/dev/null <"/proc/$standin/stat" || break
  [[ ${state##*) } == [ZX]* ]] && break
  sleep 0.01
done
exit $status'
cases=(
  # program | whom its script kills | the demo's status | the demo's line
  "autocall|itself|137|demo: autocall ended with status 137"
  "PosStandin|itself|137|demo: PosStandin ended with status 137"
  "autocall|standin|1|demo: the machine stand-in ended (status 137)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program victim expected_status line <<<"$row"
  rm -rf "$work/links"
  mkdir -p "$work/links/bin"
  for file in "$build/bin"/*; do ln -s "$file" "$work/links/bin/"; done
  rm "$work/links/bin/$program"
  printf '#!/usr/bin/env bash\nreal=%q\n%s\n' "$build/bin/$program" "${scripts[$victim]}" >"$work/links/bin/$program"
  chmod +x "$work/links/bin/$program"
  status=0
  BUILD_DIR=$work/links TW_DEMO_BUILT=1 "$1/scripts/demo" >"$out" 2>&1 || status=$?
  fail() {
    cat "$out"
    echo "FAIL: $* ($program killing $victim)"
    exit 1
  }
  ((status == expected_status)) || fail "the demo ended with status $status, not $expected_status"
  grep -q "^$line" "$out" || fail "no line \"$line\""
  ! grep -E 'scripts/demo: [^ ]+ [0-9]+: +[0-9]+ ' "$out" || fail "bash's report of the killed program"
done
