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

# The machine stand-in killed once the point of sale's part is over, before
# the operator's: a build folder of links whose autocall does so after the
# real one. The demo fails with a line of its own, and neither bash's job
# report nor a broken pipe ends it.
mkdir -p "$work/links/bin"
for file in "$build/bin"/*; do ln -s "$file" "$work/links/bin/"; done
rm "$work/links/bin/autocall"
cat >"$work/links/bin/autocall" <<EOS
#!/usr/bin/env bash
status=0
"$build/bin/autocall" "\$@" || status=\$?
standin=\$(pgrep -P "\$PPID" -x TWarden)
kill -KILL "\$standin"
for _ in \$(seq 1000); do
  read -r state 2>/dev/null <"/proc/\$standin/stat" || break
  [[ \${state##*) } == [ZX]* ]] && break
  sleep 0.01
done
exit \$status
EOS
chmod +x "$work/links/bin/autocall"
status=0
BUILD_DIR=$work/links TW_DEMO_BUILT=1 "$1/scripts/demo" >"$out" 2>&1 || status=$?
fail() {
  cat "$out"
  echo "FAIL: $* (the stand-in killed after autocall)"
  exit 1
}
((status == 1)) || fail "the demo ended with status $status, not 1"
grep -q '^demo: the machine stand-in ended (status 137)' "$out" || fail "no line that the stand-in ended"
! grep -E 'scripts/demo: [^ ]+ [0-9]+: +[0-9]+ ' "$out" || fail "bash's job report"
