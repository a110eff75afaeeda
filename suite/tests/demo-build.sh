#!/usr/bin/env bash
# The demo's build shows how far it is, from the build's "[done/total]"
# lines: into a log, a line at each further tenth of the steps (not one per
# step); on a terminal, one line that moves. A cmake in front of the real
# one plays a build of 40 steps that then fails, so that the demo stops
# there and shows the build's output.
# usage: demo-build.sh <source folder>
set -euo pipefail
source_folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/path"
cat >"$work/path/cmake" <<'EOS'
#!/usr/bin/env bash
[[ $1 == --build ]] || exit 0
for step in $(seq 40); do echo "[$step/40] Building CXX object step$step.o"; done
echo "step40.cpp: error: the last step fails"
exit 1
EOS
chmod +x "$work/path/cmake"
# A file, not a function: script runs its command through $SHELL, which
# need not be bash (cron and CI give /bin/sh).
cat >"$work/demo" <<EOS
#!/usr/bin/env bash
PATH='$work/path':\$PATH BUILD_DIR='$work/build' JOBS=1 exec '$source_folder/scripts/demo'
EOS
chmod +x "$work/demo"
demo() { "$work/demo"; }
fail() {
  cat "$out"
  echo "FAIL: $*"
  exit 1
}

out=$work/log
status=0
demo >"$out" 2>&1 || status=$?
((status == 1)) && grep -q '^step40.cpp: error: the last step fails' "$out" || fail "the failed build not told"
told=$(grep '^demo: built ' "$out" | tr '\n' ';' || true)
expected=$(for step in 4 8 12 16 20 24 28 32 36 40; do printf 'demo: built %d of 40 steps;' "$step"; done)
[[ $told == "$expected" ]] || fail "into a log the build told \"$told\", not a line at each tenth"

# On a terminal (script gives the demo one): the one line is rewritten for
# each step, its last form the steps done of all.
out=$work/terminal
script -qec "$work/demo" "$out" >/dev/null </dev/null || true
line=$(grep -a 'demo: built ' "$out" | tr -d '\n' || true)
[[ $line == *$'\r''demo: built 1 of 40 steps'$'\r''demo: built 2 of 40 steps'$'\r'* ]] ||
  fail "no moving line on a terminal"
[[ $line == *$'\r''demo: built 40 of 40 steps'* ]] || fail "the moving line did not reach 40 of 40"
