#!/bin/sh
# SPDX-License-Identifier: MIT
# Grading a class: `mirador3d-exercise grade` of 1,000 answer files of the
# house's exercise (the keys of 1,000 students, every tenth with question 6
# changed) in one process, beside `cat` of the same files, in blocks of paired
# hyperfine runs: the medians of each and the median of the blocks' ratios.
# Usage: bench/exercise/compare.sh BUILD_DIR [BLOCKS] [RUNS] [FILES]   (default 5 blocks of 20 runs, 1000 files)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [BLOCKS] [RUNS] [FILES]}
blocks=${2:-5}
runs=${3:-20}
files=${4:-1000}
here=$(cd "$(dirname "$0")" && pwd)
exercise=$here/../../examples/house-normalizing.exercise
tool=$build/bin/mirador3d-exercise
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$here/make-class.sh" "$tool" "$exercise" "$out/class" "$files"
list=$(ls "$out"/class/*.answers | tr '\n' ' ')
"$tool" grade "$exercise" $list > "$out/grades.csv"
rows=$(($(wc -l < "$out/grades.csv") - 1))
echo "graded $rows rows of $files files"
block=0
while [ "$block" -lt "$blocks" ]; do
  hyperfine -N -w 2 -r "$runs" --export-json "$out/block-$block.json" \
    "$tool grade $exercise $list" "cat $list" --output pipe >/dev/null
  block=$((block + 1))
done
python3 - "$out" "$blocks" <<'PY'
import json, statistics, sys
folder, blocks = sys.argv[1], int(sys.argv[2])
pairs = [[r["median"] for r in json.load(open(f"{folder}/block-{b}.json"))["results"]] for b in range(blocks)]
grade = statistics.median(p[0] for p in pairs)
cat = statistics.median(p[1] for p in pairs)
ratio = statistics.median(p[0] / p[1] for p in pairs)
print(f"grade: {grade * 1e3:.1f} ms, cat {cat * 1e3:.1f} ms, median ratio {ratio:.1f}")
PY
