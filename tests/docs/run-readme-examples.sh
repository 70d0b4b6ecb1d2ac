#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every command of the README's sh blocks after the two set-up commands,
# in a scratch folder that sees the examples and the build, and fails on the
# first command that fails. Benchmarks run with a short minimum time.
set -euo pipefail
source_dir=$1
binary_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
ln -s "$source_dir/examples" "$scratch/examples"
ln -s "$binary_dir" "$scratch/build"
export PATH="$binary_dir/bin:$PATH"
export QT_QPA_PLATFORM=offscreen
cd "$scratch"

count=0
while IFS= read -r command; do
  [[ -z "$command" ]] && continue
  if [[ "$command" == build/bin/*_bench* ]]; then
    command+=" --benchmark_min_time=0.01"
  fi
  echo "+ $command"
  bash -c "$command" > output.txt 2> errors.txt || {
    echo "failed:"; cat output.txt errors.txt; exit 1
  }
  count=$((count + 1))
done < <(awk '/^```sh$/{n++; inside=1; next} /^```/{inside=0; next} inside && n>2 {print}' \
           "$source_dir/README.md")
echo "$count commands ran"
[[ $count -gt 0 ]]
