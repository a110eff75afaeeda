#!/usr/bin/env bash
# Builds the fuzz sub-build with the job count of the build that runs it.
# Ninja hands its -j to no command it runs, and a ninja started inside
# another one runs as many jobs as the machine has cores, whatever the outer
# one was given. So the count is read off the nearest ninja among this
# script's callers; without one, or one run without -j, the sub-build keeps
# its tool's own count, as the outer build does.
# usage: build.sh <cmake> <fuzz build folder>
set -euo pipefail
cmake=$1 folder=$2
jobs=
pid=$PPID
while ((pid > 1)); do
  if [[ $(cat "/proc/$pid/comm" 2>/dev/null) == ninja* ]]; then
    mapfile -d '' -t words <"/proc/$pid/cmdline"
    for ((i = 1; i < ${#words[@]}; i++)); do
      case ${words[i]} in
        -j) jobs=${words[i + 1]:-} ;;
        -j*) jobs=${words[i]#-j} ;;
      esac
    done
    break
  fi
  stat=$(<"/proc/$pid/stat")
  stat=${stat##*) } # the program's name may hold blanks and parentheses
  read -r _ pid _ <<<"$stat"
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || jobs=
exec "$cmake" --build "$folder" ${jobs:+--parallel "$jobs"}
