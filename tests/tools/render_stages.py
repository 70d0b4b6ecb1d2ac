#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The renderer's step pictures through the real program, one row each.

    render_stages.py RENDERER

Each row prints "ok NAME" or "FAIL NAME: why"; the script exits 1 if any
row failed. PNG files are read here (zlib and the palette's rows), so that
a row looks at pixels and label boxes, never at pinned bytes: the labels'
pixels depend on the font file and FreeType's version.
"""

import json
import struct
import subprocess
import sys
import zlib

RENDER = sys.argv[1]
TIMEOUT = 60
ROWS = []
# Cameras of each kind, with the steps of their projection and the steps
# whose factor is the identity for that camera (an orthographic camera's SH).
PERSPECTIVE = ["camera", "translate-vrp", "rotate", "translate-prp", "shear", "scale", "canonical"]
PARALLEL = ["camera", "translate-vrp", "rotate", "shear", "translate-window", "scale"]
CAMERAS = {
    "perspective": ([], PERSPECTIVE, ()),
    "off-axis perspective": (["--prp", "4", "20", "30", "--vrp", "3", "-2", "40"], PERSPECTIVE, ()),
    "orthographic": (["--parallel", "--prp", "0", "15", "28.28"], PARALLEL, ("shear",)),
    "oblique": (["--parallel", "--prp", "10", "25", "20"], PARALLEL, ()),
    "clipping": (["--window", "-8", "8", "0", "12", "--front", "-5"], PERSPECTIVE, ()),
}


class Failed(Exception):
    pass


def row(function):
    ROWS.append(function)
    return function


def check(condition, what):
    if not condition:
        raise Failed(what)


def render(*args):
    p = subprocess.run([RENDER, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
    check(p.returncode == 0, f"{' '.join(args)}: exit {p.returncode}: {p.stderr!r}")
    return p.stdout


def stage_json(*args):
    return json.loads(render("--format", "json", *args))["stage"]


def read_png(data):
    """(width, height, palette, rows of palette indices)."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    at, idat, palette = 8, b"", []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check(colour == 3, "not a palette PNG")
        elif kind == b"PLTE":
            palette = [body[i] << 16 | body[i + 1] << 8 | body[i + 2] for i in range(0, length, 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        f, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - 1] if i else 0
            b = previous[i]
            c = previous[i - 1] if i else 0
            if f == 1:
                cur[i] = (cur[i] + a) & 255
            elif f == 2:
                cur[i] = (cur[i] + b) & 255
            elif f == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = cur
        per = 8 // depth
        rows.append([(cur[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(width)])
    return width, height, palette, rows


def boxes_disjoint_and_inside(labels, width, height, what):
    for i, a in enumerate(labels):
        x0, y0, x1, y1 = a["box"]
        check(x1 > x0 and y1 > y0, f"{what}: '{a['text']}' has no box")
        check(0 <= x0 and 0 <= y0 and x1 <= width and y1 <= height, f"{what}: '{a['text']}' {a['box']} leaves the picture")
        for b in labels[i + 1:]:
            u0, v0, u1, v1 = b["box"]
            check(x1 <= u0 or u1 <= x0 or y1 <= v0 or v1 <= y0, f"{what}: '{a['text']}' overlaps '{b['text']}'")


@row
def neighbouring_steps_differ_for_every_camera():
    for name, (camera, steps, identities) in CAMERAS.items():
        pictures = [render(*camera, "--stage", s, "--format", "svg") for s in steps]
        for before, after, a, b in zip(steps, steps[1:], pictures, pictures[1:]):
            if after in identities:
                check(a == b, f"{name}: {after}, the identity, changes the picture")
            else:
                check(a != b, f"{name}: {before} and {after} draw the same SVG")


@row
def the_frame_starts_at_the_part_each_factor_brings_to_the_origin():
    for name, (camera, steps, _) in CAMERAS.items():
        for step in steps:
            st = stage_json(*camera, "--stage", step)
            starts = {tuple(s["pixels"][0]) for s in st["segments"] if s["kind"] in ("axis-x", "axis-y", "axis-z")}
            check(len(starts) == 1, f"{name} {step}: the axes start at {starts}")
            labels = {l["text"]: tuple(l["pixel"]) for l in st["labels"]}
            if step == "translate-vrp":
                check(labels["VRP"] in starts, f"{name}: VRP at {labels['VRP']}, the origin at {starts}")
            if step == "translate-prp":
                check(labels["PRP (eye)"] in starts, f"{name}: the eye at {labels['PRP (eye)']}, the origin at {starts}")


@row
def label_boxes_are_disjoint_and_inside():
    for name, (camera, steps, _) in CAMERAS.items():
        for size, zoom in ((240, "1"), (700, "1"), (400, "3")):
            for step in steps:
                st = stage_json(*camera, "--stage", step, "--size", f"{size}x{size}", "--observer", "-35", "30", zoom)
                boxes_disjoint_and_inside(st["labels"], size, size, f"{name} {step} {size} zoom {zoom}")


def crosses(box, p, q):
    """Whether the segment p-q passes through the box (sampled finely)."""
    x0, y0, x1, y1 = box
    steps = 4 * (abs(q[0] - p[0]) + abs(q[1] - p[1])) + 1
    for i in range(steps + 1):
        x = p[0] + (q[0] - p[0]) * i / steps
        y = p[1] + (q[1] - p[1]) * i / steps
        if x0 <= x < x1 and y0 <= y < y1:
            return True
    return False


@row
def the_planes_labels_keep_off_the_model_and_the_axes():
    for name, (camera, steps, _) in CAMERAS.items():
        if "canonical" not in steps:
            continue
        for size in (240, 400):
            st = stage_json(*camera, "--stage", "canonical", "--size", f"{size}x{size}")
            for label in st["labels"]:
                if label["text"] not in ("F: z = 0", "B: z = -1"):
                    continue
                hits = {s["kind"] for s in st["segments"] if s["kind"] in ("model", "axis-x", "axis-y", "axis-z")
                        and crosses(label["box"], *s["pixels"])}
                check(not hits, f"{name} {size}: '{label['text']}' lies on {hits}")


@row
def spanish_labels_and_legend():
    en = render("--stage", "camera", "--format", "png")
    es = render("--stage", "camera", "--format", "png", "--language", "es")
    check(en != es, "the Spanish stage PNG is the English one")
    texts = {l["text"] for l in stage_json("--stage", "camera", "--language", "es")["labels"]}
    check({"ojo (PRP)", "ventana"} <= texts, f"Spanish labels: {texts}")
    svg = render("--stage", "camera", "--format", "svg", "--language", "es").decode()
    check(">ventana<" in svg and ">window<" not in svg, "the Spanish SVG's texts")


@row
def the_png_draws_each_label_in_its_box_and_the_legend_below():
    for size in (240, 1000):
        st = stage_json("--stage", "shear", "--size", f"{size}x{size}")
        width, height, palette, rows = read_png(render("--stage", "shear", "--size", f"{size}x{size}", "--format", "png"))
        check(width == size and height > size, f"{size}: a PNG of {width} x {height}, no band")
        text = len(palette) - 1  # the labels' colour comes last
        check(palette[text] == 0x000000, f"the text's colour {palette[text]:06x}")
        for label in st["labels"]:
            x0, y0, x1, y1 = label["box"]
            ink = sum(1 for y in range(y0, y1) for x in range(x0, x1) if rows[y][x] == text)
            check(ink > 0, f"{size}: no text in the box of '{label['text']}'")
            outside = [rows[y][x] for y in range(y0, y1) for x in range(x0, x1)
                       if rows[y][x] not in (0, text)]
            check(not outside, f"{size}: lines cross the box of '{label['text']}'")
        band = [i for r in rows[size + 2:] for i in r if i != 0]
        check(band, f"{size}: an empty legend band")


@row
def lines_alone():
    for f in ("svg", "png"):
        plain = render("--stage", "rotate", "--format", f, "--no-labels")
        check(plain != render("--stage", "rotate", "--format", f), f"{f}: --no-labels changes nothing")
    width, height, palette, rows = read_png(render("--stage", "rotate", "--format", "png", "--no-labels"))
    check((width, height) == (400, 400), f"a PNG of {width} x {height}, not 400 x 400")
    check(all(i < len(palette) - 1 for r in rows for i in r), "text in a picture without labels")
    svg = render("--stage", "rotate", "--format", "svg", "--no-labels").decode()
    check("<text" not in svg and 'height="400"' in svg, "the SVG has texts or a band")
    check(stage_json("--stage", "rotate", "--no-labels")["labels"], "the JSON lost its labels")


@row
def large_stages():
    width, height, _, rows = read_png(render("--stage", "camera", "--size", "4096x4096", "--format", "png"))
    check(width == 4096 and height > 4096, f"a PNG of {width} x {height}")
    st = stage_json("--stage", "camera", "--size", "4096x4096")
    boxes_disjoint_and_inside(st["labels"], 4096, 4096, "4096")


def main():
    failed = 0
    for function in ROWS:
        try:
            function()
            print(f"ok    {function.__name__}")
        except Failed as e:
            failed += 1
            print(f"FAIL  {function.__name__}: {e}")
    print(f"{len(ROWS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
