#!/usr/bin/env bash
# The window demo (scripts/demo --window) with a person at its console, on
# Xvfb: the till's window fits the display; a console line written in two
# halves is one line; a box that comes up in the middle of a charge waits
# for the person, who answers it (till press) and lets the customer pay; a
# quit in the middle of a charge names it and the money in; a display that
# nothing answers on, or a Wayland display alone, gets an Xvfb of the demo's
# own, and an X server of another network namespace is used; a rival demo
# started beside it does not take its display with it when it
# ends; a till that ends in the middle of a charge fails
# the demo with a message that names it, also when the console ends right
# after the till; a stand-in or display killed under it is told; and however
# the demo itself ends (Ctrl-C, SIGKILL, its terminal's hangup), what it
# started ends with it.
# usage: demo-window.sh <source folder> <build folder>
set -euo pipefail
source_folder=$1 build=$2
command -v Xvfb >/dev/null || {
  echo "SKIP: no Xvfb"
  exit 77
}
work=$(mktemp -d)
demo= far_xvfb=
cleanup() {
  exec 3>&- || true
  [[ -z $far_xvfb ]] || kill "$far_xvfb" 2>/dev/null || true
  if [[ -n $demo ]]; then
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
pictures=$build/demo-pictures

# Starts the demo with its console on descriptor 3 and its output in $out,
# as in a terminal of its own: the leader of a session, which a Ctrl-C or
# the terminal's hangup reaches whole, and taking Ctrl-C (a program started
# in the background, as here, starts with it ignored). Settings after the
# name go to its environment.
start_demo() {
  out=$work/out.$1
  rm -f "$work/console"
  mkfifo "$work/console"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM --default-signal=INT "${@:2}" BUILD_DIR="$build" \
    TW_DEMO_BUILT=1 setsid "$source_folder/scripts/demo" --window <"$work/console" >"$out" 2>&1 &
  demo=$!
  exec 3>"$work/console"
}
# Once the till is open: the programs the demo started, in $children.
await_open() {
  await "The till is open."
  children=($(pgrep -P "$demo"))
}
# Fails unless every program in $children has ended, within half a minute;
# what is left is ended then (it would take the next demo's ports).
children_end() {
  local left=()
  for _ in $(seq 300); do
    left=()
    for pid in "${children[@]}"; do
      read -r state 2>/dev/null <"/proc/$pid/stat" || continue
      [[ ${state##*) } == [ZX]* ]] || left+=("$pid")
    done
    ((${#left[@]} == 0)) && return
    sleep 0.1
  done
  local running
  running=$(ps -o pid=,args= -p "${left[*]}" | tr '\n' ';')
  kill "${left[@]}" 2>/dev/null || true
  fail "$* left running: $running"
}
# bash's report of a job that a signal ended, with its command line (its
# words in the demo's language: "scripts/demo: línea 259: 12717 Terminado").
job_report() { grep -E 'scripts/demo: [^ ]+ [0-9]+: +[0-9]+ ' "$out"; }
fail() {
  cat "$out"
  echo "FAIL: $*"
  exit 1
}
# Waits until the demo has written a line with the text, within a minute.
await() {
  for _ in $(seq 600); do
    grep -qF -- "$1" "$out" && return
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  grep -qF -- "$1" "$out" || fail "no \"$1\" (the demo is $(kill -0 "$demo" 2>/dev/null && echo running || echo over))"
}
# Waits for the demo's end, within a minute: its exit status in $status.
await_end() {
  for _ in $(seq 600); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo" 2>/dev/null && fail "the demo did not end"
  status=0
  wait "$demo" || status=$?
  demo=
}
# Until the kernel has ended the program (gone, or a zombie its parent has
# not reaped yet), within ten seconds.
killed() {
  for _ in $(seq 1000); do
    read -r state 2>/dev/null <"/proc/$1/stat" || return 0
    [[ ${state##*) } == [ZX]* ]] && return
    sleep 0.01
  done
}
# How many boxes have been shown, by their pictures.
shown_boxes() {
  local found=("$pictures"/*-Qlbox-shown.png)
  if [[ -e ${found[0]} ]]; then echo "${#found[@]}"; else echo 0; fi
}

# A warning comes up as a box in the middle of the charge: it waits for the
# person, who closes it; then the customer pays and the person quits.
start_demo box
await_open
# Its first picture is of the till as it came up, as wide and high as it
# was; the display's size is the one its Xvfb was started with.
for _ in $(seq 100); do
  till_picture=("$pictures"/*-PosStandin-shown.png)
  [[ -e ${till_picture[0]} ]] && break
  sleep 0.1
done
[[ -e ${till_picture[0]} ]] || fail "no picture of the till"
read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "${till_picture[0]}")
xvfb=$(pgrep -P "$demo" -x Xvfb) || fail "no Xvfb of the demo's own"
screen=$(tr '\0' ' ' <"/proc/$xvfb/cmdline" | grep -oE -- '-screen [0-9]+ [0-9]+x[0-9]+' | cut -d' ' -f3)
((width <= ${screen%x*} && height <= ${screen#*x})) ||
  fail "the till's window is ${width}x$height on the demo's ${screen} display"
# The charge's line comes in two writes, the second after the console's
# read has waited its second: both halves make the one line.
printf 'till Char' >&3
sleep 1.5
echo "ge 12,50" >&3
await "-> 42|1250|1"
before=$(shown_boxes)
echo "warning 5 Tapa abierta" >&3
for _ in $(seq 100); do (($(shown_boxes) > before)) && break; sleep 0.1; done
(($(shown_boxes) > before)) || fail "no box for the warning"
sleep 1
kill -0 "$demo" 2>/dev/null || fail "the demo ended while the box waited for the person"
echo "till press Aceptar" >&3
echo "note 2000" >&3
await "Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0"
echo quit >&3
await_end
((status == 0)) || fail "the demo ended with status $status after quit"
! grep -q "quit in the middle" "$out" || fail "a quit after the charge was told as one in the middle of it"

# Quit with a charge open and money in: the demo tells the operation it
# leaves and what the machine took in, which stays in it.
start_demo quit-open
await_open
echo "till Charge 12,50" >&3
await "-> 42|1250|1"
echo "note 500" >&3
await '<- $107|500|1250|'
echo quit >&3
await_end
((status == 0)) || fail "the demo ended with status $status after quit in the middle of a charge"
grep -q "^demo: quit in the middle of Charge 1250.* taken in: 5,00 EUR" "$out" ||
  fail "no word of the charge left open and the 5,00 EUR in"

# A display named that nothing answers on, left by a session that is over,
# or a Wayland display alone (the till is an X client): the till goes on an
# Xvfb of the demo's own, and the demo says so.
stale=77
while [[ -e /tmp/.X11-unix/X$stale ]] || grep -qE "[ @]/tmp/\.X11-unix/X$stale\$" /proc/net/unix; do
  stale=$((stale + 1))
done
cases=(
  # the demo's settings | its word
  "DISPLAY=:$stale|nothing answers on the display :$stale; the window goes on an Xvfb of its own"
  "WAYLAND_DISPLAY=wayland-$stale|beside the Wayland display wayland-$stale; the window goes on an Xvfb of its own"
  "DISPLAY=:$stale WAYLAND_DISPLAY=wayland-$stale|nothing answers on the display :$stale; the window goes on an Xvfb"
)
for c in "${!cases[@]}"; do
  IFS='|' read -r settings word <<<"${cases[c]}"
  read -ra settings <<<"$settings"
  start_demo "stale-$c" "${settings[@]}"
  await_open
  grep -qF "$word" "$out" || fail "no \"$word\" (${settings[*]})"
  pgrep -P "$demo" -x Xvfb >/dev/null || fail "no Xvfb of the demo's own (${settings[*]})"
  echo "till Connect" >&3
  await "Connect -> True ErrorCode=0"
  echo quit >&3
  await_end
  ((status == 0)) || fail "the demo with ${settings[*]} ended with status $status"
done

# An X server in another network namespace, which this one's socket list
# does not show, answers on its socket all the same: the till goes on it,
# and the demo starts no Xvfb of its own.
if ((EUID == 0)); then other_namespace=(unshare -n); else other_namespace=(unshare -rn); fi
if "${other_namespace[@]}" true 2>/dev/null; then
  # A number far above those Xvfb picks for itself: in another namespace it
  # sees none of this one's sockets, and would take the path of one that
  # runs here. Taken once it answers the test.
  far_display=500
  while [[ -e /tmp/.X$far_display-lock || -e /tmp/.X11-unix/X$far_display ]]; do far_display=$((far_display + 1)); done
  "${other_namespace[@]}" Xvfb ":$far_display" -screen 0 1400x900x24 -nolisten tcp 2>"$work/far.log" &
  far_xvfb=$!
  far_answers() { DISPLAY=:$far_display timeout 10 xdpyinfo 2>&1 >/dev/null && echo "it answers the test"; }
  for _ in $(seq 600); do
    [[ $(far_answers) == "it answers the test" ]] && break
    kill -0 "$far_xvfb" 2>/dev/null || fail "no Xvfb in a network namespace of its own: $(cat "$work/far.log")"
    sleep 0.1
  done
  start_demo far DISPLAY=:$far_display
  await_open
  ! grep -q "nothing answers" "$out" || fail "the display :$far_display of another network namespace told as" \
    "silent ($(far_answers); its Xvfb: $(ps -o args= -p "$far_xvfb" || echo gone); $(cat "$work/far.log"))"
  ! pgrep -P "$demo" -x Xvfb >/dev/null || fail "an Xvfb of the demo's own beside the display :$far_display"
  echo "till Connect" >&3
  await "Connect -> True ErrorCode=0"
  echo quit >&3
  await_end
  ((status == 0)) || fail "the demo on the display :$far_display ended with status $status"
  kill "$far_xvfb"
  wait "$far_xvfb" 2>/dev/null || true
  far_xvfb=
elif [[ -n ${CI:-} ]]; then
  fail "no network namespace of its own to start an X server in: a CI run needs it"
else
  echo "SKIP: an X server in another network namespace (no namespace of its own to start one in)"
fi

# A console that ends its lines with CR LF (a file written on Windows, a
# serial terminal): the stand-in takes them as lines, and so must the demo,
# or its quit goes on to the stand-in, which ends before the demo.
start_demo crlf
await_open
printf 'till Connect\r\n' >&3
await "Connect -> True ErrorCode=0"
printf 'levels\r\nquit\r\n' >&3
await_end
((status == 0)) || fail "the demo ended with status $status after quit with CR LF"

# Two window demos in two build folders started together, each picking a
# display for its Xvfb: the first one's Xvfb is slow to start and its
# rival's stand-in slower, so the first wins the ports and the rival ends.
# The first one's till must be on a display of its own, which does not end
# with the rival's Xvfb.
real_xvfb=$(command -v Xvfb)
mkdir -p "$work/slow" "$work/rival/bin"
cat >"$work/slow/Xvfb" <<EOS
#!/bin/sh
: >"$work/xvfb-starting"
sleep 2
exec "$real_xvfb" "\$@"
EOS
for file in "$build/bin"/*; do ln -s "$file" "$work/rival/bin/"; done
rm "$work/rival/bin/TWarden"
cat >"$work/rival/bin/TWarden" <<EOS
#!/bin/sh
sleep 5
exec "$build/bin/TWarden" "\$@"
EOS
chmod +x "$work/slow/Xvfb" "$work/rival/bin/TWarden"
PATH=$work/slow:$PATH start_demo race
for _ in $(seq 100); do [[ -e $work/xvfb-starting ]] && break; sleep 0.1; done
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM BUILD_DIR="$work/rival" TW_DEMO_BUILT=1 \
  setsid "$source_folder/scripts/demo" --window </dev/null >"$work/out.rival" 2>&1 &
rival=$!
rival_status=0
wait "$rival" || rival_status=$?
((rival_status == 1)) && grep -qE "port 800[12] is taken" "$work/out.rival" || {
  cat "$work/out.rival"
  fail "the rival demo ended with status $rival_status, not refused on the ports"
}
await_open
sleep 1
# On the rival's display the till has ended by now, and the demo with it.
(trap '' PIPE && echo "till Connect" >&3) 2>/dev/null || true
await "Connect -> True ErrorCode=0"
echo quit >&3
await_end
((status == 0)) || fail "the demo beside the rival ended with status $status"

# The till ends in the middle of a charge: the demo fails and names the
# charge, whether it finds the end by itself or the console ends right after
# it, by the end of its input or by quit.
for after in nothing eof quit; do
  start_demo "end-$after"
  await_open
  echo "till Charge 12,50" >&3
  await "-> 42|1250|1"
  till=$(pgrep -P "$demo" -x PosStandin) || fail "no till running"
  kill -KILL "$till"
  # So that the console's end comes after the till's.
  killed "$till"
  case $after in
    eof) exec 3>&- ;;
    quit) echo quit >&3 ;;
  esac
  await_end
  ((status != 0)) || fail "the demo ended with status 0 though its till ended in the middle of a charge ($after after it)"
  grep -q "demo: the till ended .*in the middle of Charge 1250" "$out" ||
    fail "no message that the till ended in the middle of the charge ($after after it)"
  ! job_report || fail "bash's job report of the killed till ($after after it)"
done

# Ctrl-C at the demo's terminal: its process group is interrupted. The demo
# ends the till first (which then tells of no broken display) and the rest
# after it, and ends as an interrupted program does, with one line and no
# other word. The console is a FIFO, read a second at a time: the Ctrl-C
# comes at ten moments spread over that second, the read's timeout falling
# at a different point of the demo's ending each time (once it fell inside
# it, the demo went on after its line, failed and ended with status 2).
for tenth in 0 1 2 3 4 5 6 7 8 9; do
  start_demo "interrupt-$tenth"
  await_open
  sleep "0.$tenth"
  kill -INT -- "-$demo"
  await_end
  ((status == 130)) || fail "the demo ended with status $status on Ctrl-C, not 130 (0.$tenth s in)"
  children_end "after Ctrl-C"
  ! grep -E 'X11|ended with status|in the middle of|awk|cannot' "$out" || fail "the interrupt was told as a failure"
  ! job_report || fail "bash's job report on Ctrl-C"
  (($(grep -c '^demo: ' "$out") == 1)) || fail "not one line of the demo's own on Ctrl-C"
  ! grep -q '^== pictures' "$out" || fail "the demo went on after its Ctrl-C"
done

# A program the demo plays killed under it: the machine stand-in, which the
# customer's next line no longer reaches, or the till's display. The demo
# fails in its own words, without bash's job report of the program, and ends
# what is left.
for victim in TWarden Xvfb; do
  start_demo "$victim-killed"
  await_open
  pid=$(pgrep -P "$demo" -x "$victim") || fail "no $victim of the demo's own"
  kill -KILL "$pid"
  killed "$pid"
  # The demo may be over by now: the line must not end the test instead.
  (trap '' PIPE && echo "note 2000" >&3) 2>/dev/null || true
  await_end
  ((status == 1)) || fail "the demo ended with status $status, not 1, once its $victim was killed"
  [[ $victim != TWarden ]] || grep -q '^demo: the machine stand-in ended (status 137)' "$out" ||
    fail "no line that the stand-in ended"
  ! job_report || fail "bash's job report of the killed $victim"
  children_end "the killed $victim"
done

# The demo killed, or its terminal gone (its process group hung up): what
# it started ends too, and the next demo finds the ports and a display free.
for end in KILL HUP; do
  start_demo "$end"
  await_open
  case $end in
    KILL) kill -KILL "$demo" ;;
    HUP) kill -HUP -- "-$demo" ;;
  esac
  await_end
  children_end "SIG$end"
done
start_demo after
await_open
echo quit >&3
await_end
((status == 0)) || fail "the demo after the killed ones ended with status $status"
