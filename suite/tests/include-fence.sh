#!/usr/bin/env bash
# The include fence (its path is the argument) on a small tree of its own:
# each case adds one include line to one file; the fence lets it pass, or
# refuses it and names it.
set -euo pipefail
fence=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Headers of the floors the cases reach for.
headers=(platform/winpath/WinPath.h wire/Frame.h cashclient/TWarden.h payment/LumoTillwarden.h
  handlink/core/Frame.h testsupport/TestEnvironment.h)
# expected|file|line
cases=(
  'pass|handlink/Own.cpp|#include "handlink/core/Frame.h"'
  'pass|handlink/Floor.cpp|#include <platform/winpath/WinPath.h>'
  'pass|handlink/System.cpp|#include <sys/types.h>'
  'pass|payment/Binds.cpp|#include <cashclient/TWarden.h>'
  'pass|handlink/tests/Test.cpp|#include <testsupport/TestEnvironment.h>'
  'pass|handlink/tests/Up.cpp|#include "../core/Frame.h"'
  'pass|payment/screens/Up.cpp|#include "../../cashclient/TWarden.h"'
  'pass|handlink/Around.cpp|#include <wire/../handlink/core/Frame.h>'
  'refuse|handlink/Quoted.cpp|#include "payment/LumoTillwarden.h"'
  'refuse|handlink/Angled.cpp|#include <payment/LumoTillwarden.h>'
  'refuse|handlink/Spaced.cpp|  #  include   <payment/LumoTillwarden.h>'
  'refuse|platform/Up.h|#include <wire/Frame.h>'
  'refuse|handlink/NotATest.cpp|#include <testsupport/TestEnvironment.h>'
  'refuse|handlink/core/Up.cpp|#include "../../payment/LumoTillwarden.h"'
  'refuse|handlink/DotUp.cpp|#include "./../payment/LumoTillwarden.h"'
  'refuse|handlink/Inside.cpp|#include "core/../../payment/LumoTillwarden.h"'
  'refuse|handlink/Detour.cpp|#include "handlink/../payment/LumoTillwarden.h"'
  'refuse|handlink/AngledDetour.cpp|#include <handlink/./../payment/LumoTillwarden.h>'
)

failed=0
for c in "${cases[@]}"; do
  IFS='|' read -r expected file line <<<"$c"
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$fence" "$tree/scripts/include-fence"
  git -C "$tree" init -q
  for h in "${headers[@]}"; do mkdir -p "$tree/$(dirname "$h")" && : >"$tree/$h"; done
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$tree/$file"
  status=0
  "$tree/scripts/include-fence" 2>"$work/err" || status=$?
  if [[ $expected == pass && $status -ne 0 ]]; then
    echo "FAIL: the fence refused $file: $line"
    cat "$work/err"
    failed=1
  elif [[ $expected == refuse && ($status -eq 0 || $(cat "$work/err") != "include fence: $file:1:$line") ]]; then
    echo "FAIL: the fence did not refuse $file: $line (status $status)"
    cat "$work/err"
    failed=1
  fi
done
exit $failed
