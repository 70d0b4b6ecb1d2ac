#!/bin/sh
# SPDX-License-Identifier: MIT
# The renderer's start: `mirador3d-render --format lines` (the house to
# standard output) beside the C program that writes the same bytes, in
# blocks of paired hyperfine runs (each block runs both, one after the
# other): the medians of each, the median of the blocks' ratios, and the
# instructions of each process (valgrind's callgrind, where it is installed).
# Usage: bench/render_start/compare.sh BUILD_DIR [BLOCKS] [RUNS]   (default 10 blocks of 50 runs)
# A build with Debian's hardening flags: configure it with CXXFLAGS, CFLAGS and
# LDFLAGS from `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags`.
set -eu
build=${1:?usage: compare.sh BUILD_DIR [BLOCKS] [RUNS]}
blocks=${2:-10}
runs=${3:-50}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/bin/mirador3d-render" --format lines > "$out/render.txt"
"$build/bin/lines_peer" > "$out/peer.txt"
cmp -s "$out/render.txt" "$out/peer.txt" || { echo "compare.sh: the peer's bytes differ from the renderer's" >&2; exit 1; }
block=0
while [ "$block" -lt "$blocks" ]; do
  hyperfine -N -w 5 -r "$runs" --export-json "$out/block-$block.json" \
    "$build/bin/mirador3d-render --format lines" "$build/bin/lines_peer" --output pipe >/dev/null
  block=$((block + 1))
done
instructions() {
  command -v valgrind >/dev/null || return 0
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ { print $4 }'
}
render_ins=$(instructions "$build/bin/mirador3d-render" --format lines)
peer_ins=$(instructions "$build/bin/lines_peer")
python3 - "$out" "$blocks" "${render_ins:-}" "${peer_ins:-}" <<'PY'
import json, statistics, sys
folder, blocks = sys.argv[1], int(sys.argv[2])
pairs = [[r["median"] for r in json.load(open(f"{folder}/block-{b}.json"))["results"]] for b in range(blocks)]
render = statistics.median(p[0] for p in pairs)
peer = statistics.median(p[1] for p in pairs)
ratio = statistics.median(p[0] / p[1] for p in pairs)
line = (f"--format lines: render {render * 1e3:.2f} ms, C program {peer * 1e3:.2f} ms, "
        f"median ratio {ratio:.2f} (blocks {min(p[0] / p[1] for p in pairs):.2f} to {max(p[0] / p[1] for p in pairs):.2f})")
if sys.argv[3] and sys.argv[4]:
    line += f"; instructions {sys.argv[3]} and {sys.argv[4]}"
print(line)
PY
