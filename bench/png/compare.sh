#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process timings of the house written as PNG: mirador3d-render beside
# the minimal QPainter + QImage::save program, paired in one hyperfine run
# per size, with the medians, their ratio and the file sizes.
# Usage: bench/png/compare.sh BUILD_DIR [SIZE...]   (default sizes 400 6400)
set -eu
build=${1:?usage: compare.sh BUILD_DIR [SIZE...]}
shift
[ $# -gt 0 ] || set -- 400 6400
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for size in "$@"; do
  runs=30
  [ "$size" -le 1000 ] || runs=5
  hyperfine -N -w 2 -r "$runs" --export-json "$out/$size.json" \
    "$build/bin/mirador3d-render --format png --size ${size}x$size --output $out/render.png" \
    "$build/bin/qt_png_peer $size $out/qt.png" >/dev/null
  python3 - "$out/$size.json" "$size" "$(stat -c %s "$out/render.png")" "$(stat -c %s "$out/qt.png")" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
render, qt = (r["median"] for r in results)
print(f"{sys.argv[2]}x{sys.argv[2]}: render {render * 1e3:.1f} ms, {sys.argv[3]} bytes; "
      f"QPainter + QImage::save {qt * 1e3:.1f} ms, {sys.argv[4]} bytes; ratio {render / qt:.3f}")
PY
done
