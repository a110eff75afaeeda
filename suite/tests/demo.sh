#!/usr/bin/env bash
# The demo's headless road (scripts/demo) on the build as it stands: it ends
# well, and each operation of the point of sale and of the operator gives
# the result the road plays for, in this order. A stand-in that ends under
# it is told in the demo's own words. Each demo runs in a session of its
# own, and the test goes on only once all of that session has ended: what
# the demo forked (a subshell, a sleep) holds its build folder's lock, and
# the next demo there would be refused.
# usage: demo.sh <source folder> <build folder>
set -euo pipefail
source_folder=$1 build=$2
work=$(mktemp -d)
out=$work/out
demo=
cleanup() {
  [[ -z $demo ]] || kill "$demo" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Fails the test, saying in what case ($why).
why=
fail() {
  cat "$out"
  echo "FAIL: $*$why"
  exit 1
}
# Starts the demo on the build folder $1 in the background, in a session of
# its own, settings after it going to its environment: its pid (its
# session's) in $demo, its output in $out.
spawn_demo() {
  env "${@:2}" BUILD_DIR="$1" TW_DEMO_BUILT=1 setsid "$source_folder/scripts/demo" >"$out" 2>&1 &
  demo=$!
}
# Until nothing is left of the demo's session ($demo), within a minute
# (what is left then is named, and ended); then nothing holds its build
# folder $1 any more, and the next demo may start there at once.
session_over() {
  local left
  for _ in $(seq 600); do
    pgrep -s "$demo" >/dev/null || break
    sleep 0.1
  done
  if left=$(ps -o pid=,args= -s "$demo"); then
    pkill -KILL -s "$demo" || true
    fail "left running in the demo's session: $(tr '\n' ';' <<<"$left")"
  fi
  flock -n "$1/demo.lock" true || fail "the build folder $1 is still taken once the demo has ended"
  demo=
}
# The demo run to its end: its exit status in $status.
run_demo() {
  spawn_demo "$@"
  status=0
  wait "$demo" || status=$?
  session_over "$1"
}
run_demo "$build"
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
  # program | whom its script kills | the demo's status | the demo's line | the operator's part
  "autocall|itself|137|demo: autocall ended with status 137|not begun"
  "PosStandin|itself|137|demo: PosStandin ended with status 137|begun"
  "autocall|standin|1|demo: the machine stand-in ended (status 137)|not begun"
)
for row in "${cases[@]}"; do
  IFS='|' read -r program victim expected_status line operator <<<"$row"
  rm -rf "$work/links"
  mkdir -p "$work/links/bin"
  for file in "$build/bin"/*; do ln -s "$file" "$work/links/bin/"; done
  rm "$work/links/bin/$program"
  printf '#!/usr/bin/env bash\nreal=%q\n%s\n' "$build/bin/$program" "${scripts[$victim]}" >"$work/links/bin/$program"
  chmod +x "$work/links/bin/$program"
  run_demo "$work/links"
  why=" ($program killing $victim)"
  ((status == expected_status)) || fail "the demo ended with status $status, not $expected_status"
  grep -q "^$line" "$out" || fail "no line \"$line\""
  ! grep -E 'scripts/demo: [^ ]+ [0-9]+: +[0-9]+ ' "$out" || fail "bash's report of the killed program"
  # The stand-in gone once the point of sale's part is over ends the demo
  # there: nothing of the operator's part is begun against no machine.
  [[ $operator == begun ]] || ! grep -q '^== the operator' "$out" || fail "the operator's part begun"
done
why=

# Runs the demo in the background, its output in $out and its pid in
# $demo; returns once a program of its own named $1 runs, its pid in $child.
start_demo() {
  spawn_demo "$build"
  for _ in $(seq 600); do
    child=$(pgrep -P "$demo" -x "$1") && return
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  cat "$out"
  echo "FAIL: no $1 of the demo's own"
  exit 1
}
# Until the kernel has ended the program (gone, or a zombie not reaped).
over() {
  local state
  read -r state 2>/dev/null <"/proc/$1/stat" || return 0
  [[ ${state##*) } == [ZX]* ]]
}

# Fails unless the program $1 ends within half a minute, saying what it
# runs and $2; what is left is ended then (it would take the next demo's
# ports).
ends() {
  local running
  for _ in $(seq 300); do
    over "$1" && return
    sleep 0.1
  done
  running=$(ps -o args= -p "$1" || true)
  kill "$1" 2>/dev/null || true
  fail "$running $2"
}
# Until the stand-in $standin has written its line $1 for the $2th time.
standin_says() {
  local log
  log=$(readlink "/proc/$standin/fd/1")
  for _ in $(seq 1200); do
    (($(grep -cF -- "$1" "$log") >= $2)) && return
    over "$standin" && fail "the stand-in ended by itself"
    sleep 0.05
  done
  (($(grep -cF -- "$1" "$log") >= $2)) || fail "no \"$1\" from the stand-in"
}

# The machine stand-in killed while the till plays, once it has written the
# line of that moment for the nth time: at the till's connect, in the
# add-change (the machine enabled for it), and in the change once the 5
# EUR note is in. The till's calls fail and it ends well; the demo ends
# with status 1 and its line all the same.
cases=(
  # the stand-in's line ; its nth time ; the moment
  '-> 71|2| ;2;the till connecting'
  '-> 14;1;the add-change'
  '<- $107|500|0|5#;1;the change, the note in'
)
for row in "${cases[@]}"; do
  IFS=';' read -r point nth moment <<<"$row"
  why=" (the stand-in killed at $moment)"
  start_demo TWarden
  standin=$child
  standin_says "$point" "$nth"
  kill -KILL "$standin"
  status=0
  wait "$demo" || status=$?
  session_over "$build"
  ((status == 1)) || fail "the demo ended with status $status, not 1"
  grep -q '^demo: the machine stand-in ended (status 137)' "$out" || fail "no line that the stand-in ended"
done
why=

# The headless demo killed outright while the till plays, in its
# add-change: what it started (the till, the stand-in) ends too, and the
# till plays no call against no machine.
start_demo TWarden
standin=$child
standin_says '-> 14' 1
children=($(pgrep -P "$demo"))
kill -KILL "$demo"
{ wait "$demo"; } 2>/dev/null || true
session_over "$build"
for pid in "${children[@]}"; do ends "$pid" "left running once the demo was killed"; done
! grep 'ErrorCode=90' "$out" || fail "the till played on once the demo was killed"

# The demo killed while what it starts is on its way, before the kernel was
# told to end it with the demo (a setpriv in front of the real one holds
# the stand-in's start until the demo is gone): it starts nothing.
mkdir "$work/path"
cat >"$work/path/setpriv" <<EOS
#!/usr/bin/env bash
: >"$work/starting.\$\$"
until [[ -e "$work/go" ]]; do sleep 0.05; done
exec $(command -v setpriv) "\$@"
EOS
chmod +x "$work/path/setpriv"
spawn_demo "$build" PATH="$work/path:$PATH"
for _ in $(seq 600); do
  starting=("$work"/starting.*)
  [[ -e ${starting[0]} ]] && break
  sleep 0.1
done
[[ -e ${starting[0]} ]] || fail "the demo started no stand-in"
kill -KILL "$demo"
{ wait "$demo"; } 2>/dev/null || true
: >"$work/go"
session_over "$build"
ends "${starting[0]##*.}" "started once the demo was killed"
