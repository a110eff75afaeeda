#!/usr/bin/env bash
# The fuzz sub-build takes the job count of the ninja that runs it, given as
# `-j N` or `-jN` (as `cmake --build --parallel N` gives it), and keeps its
# tool's own count when that ninja has none.
# usage: fuzz-jobs.sh <cmake/fuzz/build.sh>
set -euo pipefail
build_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A cmake that says what it was asked to do, and a ninja that runs the
# sub-build's command as ninja does, through a shell.
printf '#!/bin/sh\necho "$*"\n' >"$work/cmake"
printf '#!/bin/bash\n/bin/sh -c "%q %q %q"\n' "$build_sh" "$work/cmake" "$work/fuzz" >"$work/ninja"
chmod +x "$work/cmake" "$work/ninja"

failed=0
check() {
  local expected=$1 got
  shift
  got=$("$@")
  [[ $got == "$expected" ]] || {
    echo "FAIL: $* ran: $got (not: $expected)"
    failed=1
  }
}
check "--build $work/fuzz --parallel 3" "$work/ninja" -j 3 all
check "--build $work/fuzz --parallel 12" "$work/ninja" -C "$work" -j12
check "--build $work/fuzz" "$work/ninja" all
check "--build $work/fuzz" "$work/ninja" -j 0
exit $failed
