#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/install-deps refuses an argument it does not know with exit 2 and
# its usage line, before it asks apt or dpkg anything; --help prints the
# usage and exits 0. apt-get, dpkg-query, sudo and npm are stand-ins here
# that record being called.
#
#   install_deps_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/bin"
for tool in apt-get dpkg-query dpkg-checkbuilddeps sudo npm; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\nexit 0\n' "$tool" "$work" > "$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
# The locales are there, so that nothing of the system is touched even if an
# argument were taken.
printf '#!/bin/sh\nprintf "C\\nde_DE.utf8\\nes_ES.utf8\\n"\n' > "$work/bin/locale"
chmod +x "$work/bin/locale"
failures=0

# row EXPECTED_EXIT ARGS...
row() {
  local expected=$1; shift
  rm -f "$work/called"
  local status=0
  PATH="$work/bin:$PATH" bash "$source_dir/scripts/install-deps" "$@" > "$work/out" 2> "$work/err" || status=$?
  local ok=1
  [[ $status -eq $expected ]] || { echo "FAIL '$*': exit $status, not $expected"; ok=0; }
  if [[ $expected -eq 2 ]]; then
    grep -qx 'usage: scripts/install-deps \[--web\] \[--test\]' "$work/err" || { echo "FAIL '$*': no usage line on stderr"; ok=0; }
    grep -q "unknown argument" "$work/err" || { echo "FAIL '$*': the argument is not named"; ok=0; }
  else
    grep -qx 'usage: scripts/install-deps \[--web\] \[--test\]' "$work/out" || { echo "FAIL '$*': no usage line on stdout"; ok=0; }
  fi
  [[ ! -f $work/called ]] || { echo "FAIL '$*': called $(cat "$work/called")"; ok=0; }
  if ((ok)); then echo "ok   '$*'"; else failures=$((failures + 1)); fi
}

row 2 --bogus
row 2 -x
row 2 test
row 2 --test --tset
row 2 --web=yes
row 0 --help
row 0 -h

exit $((failures > 0))
