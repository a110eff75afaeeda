#!/usr/bin/env bash
# The demo's headless road (scripts/demo) on the build as it stands: it ends
# well, and each operation of the point of sale and of the operator gives
# the result the road plays for, in this order.
# usage: demo.sh <source folder> <build folder>
set -euo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
BUILD_DIR=$2 TW_DEMO_BUILT=1 "$1/scripts/demo" >"$out" 2>&1 || status=$?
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
