#!/bin/sh
# SPDX-License-Identifier: MIT
# Many house renders in one `mirador3d-render --batch` beside as many
# processes (a shell loop of single runs, as a script that grades a course
# runs them), in blocks that each time both, one after the other: the medians
# of each, the median of the blocks' ratios;
# then every output of the batch is compared, byte for byte, with the single
# run's. The outputs go to a tmpfs where there is one (/dev/shm), so that the
# disk's sync is not what is measured.
# Usage: bench/batch/compare.sh BUILD_DIR [JOBS] [FORMAT] [BLOCKS] [RUNS]
#        (default 2000 jobs of png, 5 blocks of 3 runs)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [JOBS] [FORMAT] [BLOCKS] [RUNS]}
jobs=${2:-2000}
format=${3:-png}
blocks=${4:-5}
runs=${5:-3}
render=$(cd "$build/bin" && pwd)/mirador3d-render
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
out=$(mktemp -d "$base/mirador-batch-bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir "$out/batch" "$out/single"
i=1
while [ "$i" -le "$jobs" ]; do
  printf '{"format": "%s", "output": "%s/batch/house-%d.%s"}\n' "$format" "$out" "$i" "$format"
  i=$((i + 1))
done > "$out/jobs.jsonl"
cat > "$out/single.sh" <<SH
i=1
while [ "\$i" -le $jobs ]; do
  "$render" --format $format --output "$out/single/house-\$i.$format" || exit 1
  i=\$((i + 1))
done
SH
python3 - "$out" "$blocks" "$runs" "$jobs" "$format" "$render" <<'PY'
import statistics, subprocess, sys, time
folder, blocks, runs, jobs, fmt, render = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
batch_cmd = [render, "--batch", f"{folder}/jobs.jsonl"]
single_cmd = ["sh", f"{folder}/single.sh"]


def timed(cmd):
    start = time.monotonic()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - start


timed(batch_cmd), timed(single_cmd)  # warm-up
pairs = []
for _ in range(blocks):
    # Each block runs both in turn, so that the ratio holds while the machine's speed drifts.
    batch = statistics.median(timed(batch_cmd) for _ in range(runs))
    single = statistics.median(timed(single_cmd) for _ in range(runs))
    pairs.append((batch, single))
batch = statistics.median(p[0] for p in pairs)
single = statistics.median(p[1] for p in pairs)
ratios = [p[1] / p[0] for p in pairs]
print(f"{jobs} house renders ({fmt}): --batch {batch * 1e3:.0f} ms, {jobs} processes {single * 1e3:.0f} ms, "
      f"processes / batch median ratio {statistics.median(ratios):.1f} (blocks {min(ratios):.1f} to "
      f"{max(ratios):.1f})")
PY
i=1
while [ "$i" -le "$jobs" ]; do
  cmp -s "$out/batch/house-$i.$format" "$out/single/house-$i.$format" ||
    { echo "compare.sh: job $i's output differs from its single run's" >&2; exit 1; }
  i=$((i + 1))
done
echo "every output of the batch is byte-identical to its single run's"
