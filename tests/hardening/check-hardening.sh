#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake/Hardening.cmake adds a hardening feature only where the builder's
# flags do not name it, and never lowers what they chose: one row per
# builder, with the flags that must and must not end up on the probe's
# compile and link lines (the ninja rules of a fresh configure).
#
#   check-hardening.sh SOURCE_DIR WORK_DIR CMAKE
set -euo pipefail
source_dir=$1 work=$2 cmake=$3
mkdir -p "$work"
failures=0

# row NAME CXXFLAGS LDFLAGS BUILD_TYPE -- WANTED... -- UNWANTED...
row() {
  local name=$1 cxxflags=$2 ldflags=$3 build_type=$4
  shift 5
  local wanted=() unwanted=()
  while [[ $# -gt 0 && $1 != -- ]]; do wanted+=("$1"); shift; done
  [[ $# -gt 0 ]] && shift
  unwanted=("$@")
  local dir=$work/$name
  rm -rf "$dir"
  if ! CXXFLAGS=$cxxflags LDFLAGS=$ldflags "$cmake" -S "$source_dir/tests/hardening/project" -B "$dir" -G Ninja \
        -DMIRADOR_SOURCE_DIR="$source_dir" -DCMAKE_BUILD_TYPE="$build_type" > "$dir.log" 2>&1; then
    echo "FAIL $name: the probe does not configure:"; cat "$dir.log"; failures=$((failures + 1)); return
  fi
  # The compile and link lines: every FLAGS, DEFINES and LINK_FLAGS of the rules.
  local lines
  lines=$(grep -E '^ *(FLAGS|DEFINES|LINK_FLAGS) =' "$dir/build.ninja" | tr '\n' ' ')
  local flag ok=1
  for flag in "${wanted[@]}"; do
    [[ " $lines " == *" $flag "* ]] || { echo "FAIL $name: no $flag in: $lines"; ok=0; }
  done
  for flag in "${unwanted[@]}"; do
    [[ " $lines " != *" $flag "* ]] || { echo "FAIL $name: $flag in: $lines"; ok=0; }
  done
  if ((ok)); then echo "ok   $name"; else failures=$((failures + 1)); fi
}

# No flags of the builder's: Debian's hardening.
row none "" "" RelWithDebInfo -- -fstack-protector-strong -Wformat -Werror=format-security \
  -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -Wl,-z,relro -Wl,-z,now
# Flags that name no hardening (CI's -Werror): still Debian's hardening.
row werror "-Werror" "" RelWithDebInfo -- -Werror -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wl,-z,now
# A builder's stronger fortification stays alone, never followed by ours.
row fortify3 "-O2 -D_FORTIFY_SOURCE=3" "" RelWithDebInfo -- -D_FORTIFY_SOURCE=3 -fstack-protector-strong \
  -- -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
# dpkg-buildflags' own set, as debhelper passes it: nothing is added twice.
row dpkg "-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2" \
  "-Wl,-z,relro -Wl,-z,now" None -- -D_FORTIFY_SOURCE=2 -- -U_FORTIFY_SOURCE
# A builder's other choices: the stack protector for all functions, lazy binding.
row builder_choices "-O2 -fstack-protector-all" "-Wl,-z,lazy" RelWithDebInfo -- -fstack-protector-all -Wl,-z,lazy \
  -Wl,-z,relro -- -fstack-protector-strong -Wl,-z,now
# A Debug build is not fortified (it needs optimization).
row debug "" "" Debug -- -fstack-protector-strong -- -D_FORTIFY_SOURCE=2

exit $((failures > 0))
