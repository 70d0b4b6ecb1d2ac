#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process timings of the house written as PNG: mirador3d-render beside
# its floor, a plain libpng writer of the same 1-bit picture, and beside the
# minimal QPainter + QImage::save program, in blocks of hyperfine runs of all
# three (default 6 blocks a size), with the medians, the medians of the
# blocks' ratios, the file sizes and the peak resident memory of the
# renderer and the floor.
# Usage: bench/png/compare.sh BUILD_DIR [SIZE...]   (default sizes 400 6400 16384)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [SIZE...]}
shift
[ $# -gt 0 ] || set -- 400 6400 16384
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
blocks=${MIRADOR_BENCH_BLOCKS:-6}
for size in "$@"; do
  runs=20
  [ "$size" -le 1000 ] || runs=3
  block=0
  while [ "$block" -lt "$blocks" ]; do
    hyperfine -N -w 1 -r "$runs" --export-json "$out/$size-$block.json" \
      "$build/bin/mirador3d-render --format png --size ${size}x$size --output $out/render.png" \
      "$build/bin/png_floor_peer $size $out/floor.png" \
      "$build/bin/qt_png_peer $size $out/qt.png" >/dev/null 2>&1
    block=$((block + 1))
  done
  rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
  render_kib=$(rss "$build/bin/mirador3d-render" --format png --size "${size}x$size" --output "$out/render.png")
  floor_kib=$(rss "$build/bin/png_floor_peer" "$size" "$out/floor.png")
  cmp -s "$out/render.png" "$out/floor.png" || echo "note: the floor's file differs from the renderer's"
  python3 - "$out" "$size" "$(stat -c %s "$out/render.png")" "$(stat -c %s "$out/qt.png")" \
      "$render_kib" "$floor_kib" "$blocks" <<'PY'
import json, statistics, sys
size, render_bytes, qt_bytes, render_kib, floor_kib, blocks = sys.argv[2:8]
runs = [[r["median"] for r in json.load(open(f"{sys.argv[1]}/{size}-{b}.json"))["results"]] for b in range(int(blocks))]
render, floor, qt = (statistics.median(r[i] for r in runs) for i in range(3))
to_floor = statistics.median(r[0] / r[1] for r in runs)
to_qt = statistics.median(r[0] / r[2] for r in runs)
packed_mib = (int(size) + 7) // 8 * int(size) / 2**20
print(f"{size}x{size}: render {render * 1e3:.1f} ms, {render_bytes} bytes, peak {int(render_kib) / 1024:.1f} MiB "
      f"(packed picture {packed_mib:.1f} MiB); plain libpng {floor * 1e3:.1f} ms, peak {int(floor_kib) / 1024:.1f} MiB; "
      f"ratio {to_floor:.3f}; QPainter + QImage::save {qt * 1e3:.1f} ms, {qt_bytes} bytes; ratio {to_qt:.3f}")
PY
done
