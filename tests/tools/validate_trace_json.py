#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs mirador3d-render --format json on a few cameras and validates each
document against docs/trace.schema.json; checks that the trace agrees with
--format lines and that a fault is an object with its message and exit 1.

usage: validate_trace_json.py RENDERER SCHEMA SCENE_DIR
"""
import copy
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

renderer, schema_path, scenes = sys.argv[1:4]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

cases = [
    ([], 0),
    (["--parallel"], 0),
    (["--parallel", "--prp", "10", "25", "20"], 0),
    (["--window", "-10", "10", "-5", "35"], 0),
    (["--window", "-10", "10", "-5", "35", "--stage", "world"], 0),
    (["--stage", "normalized", "--parallel"], 0),
    (["--stage", "scale"], 0),
    (["--stage", "translate-window", "--parallel", "--prp", "10", "25", "20", "--observer", "10", "-20", "2"], 0),
    (["--stage", "canonical", "--window", "-10", "10", "-5", "35"], 0),
    (["--scene", scenes + "/grid100.scene", "--fit"], 0),
    (["--vpn", "0", "0", "0"], 1),
    (["--prp", "5", "25", "0"], 1),
    # A fault of the world stage alone, after a redraw without one.
    (["--prp", "70", "0", "5e-306", "--front", "-34", "--parallel", "--stage", "world"], 1),
    # A scene file that cannot be read is a document with the failure too.
    (["--scene", scenes + "/no-such.scene"], 1),
    (["--scene", scenes + "/no-such.scene", "--fit", "--stage", "world"], 1),
    # A camera file that cannot be read: its own step and the line.
    (["--camera", scenes + "/no-such.camera"], 1),
    # The camera moved, and a move that overflows: its own step, before the redraw.
    (["--scene", scenes + "/cube.scene", "--preset", "cabinet", "--orbit", "30", "-20", "--zoom", "2"], 0),
    (["--vrp", "1.5e308", "0", "1.5e308", "--orbit", "45", "0"], 1),
    (["--window", "-1e308", "1e308", "-5", "35", "--zoom", "0.5", "--stage", "world"], 1),
    # A fault of a step's picture alone names its step.
    (["--vpn", "-49.2", "-36.84801217329593", "-14.0", "--vup", "-38.5", "-55.0", "1e308",
      "--prp", "16.0", "-47.1", "20.7", "--window", "-7.865194089448423", "-6.4612580245925315", "59.4",
      "-1e308", "--front", "18.627835266830417", "--back", "-55.97327668977983", "--stage", "shear"], 1),
    # So does one that is not arithmetic: points too large for the picture.
    (["--vrp", "18.3282457524691", "-33.149801912551865", "-5.712016007064548", "--vpn", "-16.003423282104386",
      "-17.331601886212276", "37.251542428104614", "--vup", "-1e300", "56.820942356125386", "-26.314871755810024",
      "--window", "-0", "-1e308", "-11.939105094940324", "11.342858582948836", "--parallel", "--stage", "rotate"], 1),
]


def drawing_arguments(args):
    """The arguments without --stage and --observer and their values."""
    out, skip = [], 0
    for a in args:
        if skip:
            skip -= 1
        elif a in ("--stage", "--observer"):
            skip = 1 if a == "--stage" else 3
        else:
            out.append(a)
    return out


MATRIX_ORDER = ["translate_vrp", "rotation", "view_orientation", "shear", "t1", "t2", "scale",
                "perspective_to_parallel", "shear_t1", "t2_shear_t1", "scale_t2_shear_t1", "normalizing",
                "total", "viewport"]
# The matrix a step of the matrices forms: a fault there ends the list before it.
MATRIX_OF_STEP = {"rotation_rz": "rotation", "rotation_rx": "rotation", "rotation_ry": "rotation",
                  "view_orientation_product": "view_orientation", "window_centre": "shear",
                  "direction_of_projection": "shear", "shear_x": "shear", "shear_y": "shear",
                  "scale_x": "scale", "scale_y": "scale", "scale_z": "scale",
                  "front_depth": "perspective_to_parallel", "mpp_zz": "perspective_to_parallel",
                  "mpp_zw": "perspective_to_parallel", "normalizing_product": "normalizing",
                  "total_product": "total", "viewport": "viewport"}
BEFORE_THE_REDRAW = (None, "camera_file", "fit_store", "move_store", "scene_coordinate")


def device_pixel(viewport, point, height):
    """The pixel of a homogeneous point as the drawing makes it, in doubles:
    X' = sx x + sx w with sx = (x_max - x_min) / 2 (x_min is 0), and the same
    for y; the column is X'/W' rounded, the row the client height less
    Y'/W' rounded. The drawing rounds once in extended precision: this is
    within a rounding of it."""
    x, y, _, w = point
    sx = (viewport[1] - viewport[0]) / 2
    sy = (viewport[3] - viewport[2]) / 2
    return (sx * x + (sx + viewport[0]) * w) / w, height - (sy * y + (sy + viewport[2]) * w) / w


def check_order(doc):
    """What the schema cannot say: t_enter <= t_leave, the numbering, vertex
    numbers within the model, pixels within the viewport that follow from
    the visible ends, and a fault that ends the document."""
    for k, v in enumerate(doc["vertices"], 1):
        if v["number"] != k:
            raise ValueError(f"vertex {v['number']} in place {k}")
    for k, e in enumerate(doc["edges"], 1):
        if e["number"] != k:
            raise ValueError(f"edge {e['number']} in place {k}")
    count = len(doc["vertices"])
    viewport = doc["camera"]["viewport"]
    for e in doc["edges"]:
        if "t_enter" in e and e["t_enter"] > e["t_leave"]:
            raise ValueError(f"edge {e['number']}: t_enter > t_leave")
        if e["outcome"] != "skipped" and not (1 <= e["from"] <= count and 1 <= e["to"] <= count):
            raise ValueError(f"edge {e['number']} names vertex {e['from']} or {e['to']} of {count}")
        for point, pixel in zip(e.get("visible", []), e.get("pixels", [])):
            if not (viewport[0] <= pixel[0] <= viewport[1] and viewport[2] <= pixel[1] <= viewport[3]):
                raise ValueError(f"edge {e['number']}: pixel {pixel} outside the viewport {viewport}")
            exact = device_pixel(viewport, point, viewport[3])
            if any(abs(a - b) > 0.5 + 1e-9 * max(1, abs(a)) for a, b in zip(exact, pixel)):
                raise ValueError(f"edge {e['number']}: pixel {pixel} is not {exact} rounded")
    if "stage" in doc:
        stage_viewport = doc["stage"]["camera"]["viewport"]
        for segment in doc["stage"]["segments"]:
            for pixel in segment["pixels"]:
                if not (0 <= pixel[0] <= stage_viewport[1] and 0 <= pixel[1] <= stage_viewport[3]):
                    raise ValueError(f"stage pixel {pixel} outside the viewport {stage_viewport}")
    names = list(doc["matrices"])
    if names != MATRIX_ORDER[:len(names)]:
        raise ValueError(f"matrices {names} not in their order")
    fault = doc["fault"]
    if fault is None:
        return
    step = fault["step"]
    if step in BEFORE_THE_REDRAW:
        if names or doc["vertices"] or doc["edges"]:
            raise ValueError(f"a failure before the redraw ({step}) after a redraw")
    elif step in MATRIX_OF_STEP:
        if MATRIX_OF_STEP[step] in names or doc["vertices"] or doc["edges"]:
            raise ValueError(f"a fault of {step} after its matrix was formed")
    elif step.endswith("_stage"):
        if names != MATRIX_ORDER or "stage" in doc:
            raise ValueError(f"a fault of the stage picture ({step}) before the redraw ended, or with a stage")
    elif step == "clip":
        if len(doc["edges"]) != fault["number"] - 1:
            raise ValueError(f"a fault clipping edge {fault['number']} after {len(doc['edges'])} edges")
    elif step in ("device_point", "pixel_range"):
        if len(doc["edges"]) != fault["number"] or "pixels" in doc["edges"][-1]:
            raise ValueError(f"a fault drawing edge {fault['number']} that is not the last, or drawn")


failures = 0
for args, expected_exit in cases:
    run = subprocess.run([renderer, "--format", "json", *args], capture_output=True, text=True)
    name = " ".join(args) or "(defaults)"
    try:
        doc = json.loads(run.stdout)
        validator.validate(doc)
        check_order(doc)
        assert run.returncode == expected_exit, f"exit {run.returncode}"
        if expected_exit:
            assert doc["fault"] and "mirador3d-render: " + doc["fault"]["message"] + "." == run.stderr.strip().splitlines()[-1]
        else:
            assert doc["fault"] is None
            lines = subprocess.run([renderer, "--format", "lines",
                                    *drawing_arguments(args)],
                                   capture_output=True, text=True, check=True).stdout.splitlines()
            drawn = [f'{e["number"]} {e["pixels"][0][0]} {e["pixels"][0][1]} {e["pixels"][1][0]} {e["pixels"][1][1]}'
                     for e in doc["edges"] if "pixels" in e]
            assert drawn == lines, "the trace's pixels are not the drawn lines"
    except (AssertionError, ValueError, jsonschema.ValidationError) as e:
        print(f"FAIL {name}: {e}", file=sys.stderr)
        failures += 1
    else:
        print(f"ok   {name}")
# A trace is whole after a fault too: an output file gets it, and the
# status is still 1; a stage picture after a fault leaves the file alone.
with tempfile.TemporaryDirectory() as scratch:
    trace_file = os.path.join(scratch, "fault.json")
    run = subprocess.run([renderer, "--format", "json", "--vpn", "0", "0", "0", "--output", trace_file],
                         capture_output=True, text=True)
    picture = os.path.join(scratch, "fault.svg")
    stage = subprocess.run([renderer, "--format", "svg", "--stage", "world", "--vpn", "0", "0", "0",
                            "--output", picture], capture_output=True, text=True)
    try:
        assert run.returncode == 1 and stage.returncode == 1
        with open(trace_file, encoding="utf-8") as f:
            doc = json.load(f)
        validator.validate(doc)
        assert doc["fault"]["kind"] == "invalid_operation"
        assert doc["fault"]["step"] == "rotation_rz" and doc["fault"]["number"] == 0
        assert not os.path.exists(picture)
    except (AssertionError, OSError, ValueError, jsonschema.ValidationError) as e:
        print(f"FAIL fault into a file: {e!r}", file=sys.stderr)
        failures += 1
    else:
        print("ok   fault into a file")

# Broken traces, each made from a valid one by one change: the schema must
# refuse every one. (t_enter > t_leave cannot be said in JSON Schema; the
# schema's description states it and check_order() checks it.)
def edge(doc, outcome):
    return next(e for e in doc["edges"] if e["outcome"] == outcome)


def fault(doc):
    return doc["fault"]


valid = schema["examples"][0]
failure = schema["examples"][1]
broken = {
    "no matrices without a fault": lambda d: d["matrices"].clear(),
    "a matrix missing without a fault": lambda d: d["matrices"].pop("viewport"),
    "inside edge without pixels": lambda d: edge(d, "inside").pop("pixels"),
    "clipped edge without pixels": lambda d: edge(d, "clipped").pop("pixels"),
    "inside edge without its ends": lambda d: edge(d, "inside").pop("visible"),
    "t_enter 5": lambda d: edge(d, "clipped").update(t_enter=5),
    "t_leave below 0": lambda d: edge(d, "clipped").update(t_leave=-0.5),
    "inside edge entered by a plane": lambda d: edge(d, "inside").update(entered_by="front"),
    "inside edge with t_leave short of 1": lambda d: edge(d, "inside").update(t_leave=0.5),
    "clipped edge also rejected": lambda d: edge(d, "clipped").update(rejected_by="left"),
    "clipped edge that no boundary moved": lambda d: edge(d, "clipped").update(entered_by="none", left_by="none"),
    "t_enter moved by no boundary": lambda d: edge(d, "clipped").update(entered_by="none"),
    "rejected edge with pixels": lambda d: edge(d, "rejected").update(pixels=[[0, 0], [1, 1]]),
    "rejected by no boundary": lambda d: edge(d, "rejected").update(rejected_by="none"),
    "rejected edge without its boundary": lambda d: edge(d, "rejected").pop("rejected_by"),
    "skipped edge with bounds": lambda d: edge(d, "rejected").update(outcome="skipped"),
    "an outcome of its own": lambda d: edge(d, "inside").update(outcome="hidden"),
    "a window of three numbers": lambda d: d["camera"]["window"].pop(),
    "t_enter greater than t_leave": lambda d: edge(d, "clipped").update(t_enter=0.7, t_leave=0.6),
}
broken.update({
    "a pixel far outside the viewport": lambda d: edge(d, "inside")["pixels"][0].__setitem__(0, 4000),
    "a pixel within the viewport but not its end's": lambda d: edge(d, "inside")["pixels"][0].__setitem__(0, 300),
    "a negative pixel": lambda d: edge(d, "inside")["pixels"][0].__setitem__(1, -1),
    "an edge naming vertex 200 of 6": lambda d: edge(d, "inside").update(to=200),
    "a fault after a complete drawing": lambda d: d.update(fault={
        "step": "rotation_rz", "number": 0, "kind": "invalid_operation",
        "message": "Invalid floating point operation"}),
    "a fault of the clipper after every edge": lambda d: d.update(fault={
        "step": "clip", "number": 2, "kind": "overflow", "message": "Floating point overflow"}),
    "a fault numbering vertex 0": lambda d: d.update(fault={
        "step": "vertex_transform", "number": 0, "kind": "overflow", "message": "Floating point overflow"}),
    "edges out of their order": lambda d: d["edges"].reverse(),
    "a viewport not from the origin": lambda d: d["camera"].update(viewport=[1, 400, 0, 400]),
    "a viewport beyond the largest picture": lambda d: d["camera"].update(viewport=[0, 16385, 0, 400]),
    "a world vertex with w other than 1": lambda d: d["vertices"][0]["world"].__setitem__(3, 2),
    "matrices out of their order": lambda d: d.update(matrices=dict(reversed(list(d["matrices"].items())))),
    "more than 100 vertices": lambda d: d["vertices"].extend([copy.deepcopy(d["vertices"][0])] * 100),
})
broken_failures = {
    "a fault of no step with a kind": lambda d: fault(d).update(kind="overflow"),
    "a step that does not exist": lambda d: fault(d).update(step="guess"),
    "a camera file's fault with a kind": lambda d: fault(d).update(step="camera_file", kind="overflow"),
    "a failure with a control character": lambda d: fault(d).update(message="bad\u0007"),
    "an empty message": lambda d: fault(d).update(message=""),
    "a failure before the redraw with matrices": lambda d: d["matrices"].update(
        translate_vrp=[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]),
}
check_order(valid)
for name, change in [*((n, (valid, c)) for n, c in broken.items()),
                     *((n, (failure, c)) for n, c in broken_failures.items())]:
    doc = copy.deepcopy(change[0])
    change[1](doc)
    try:
        validator.validate(doc)
        check_order(doc)
    except (jsonschema.ValidationError, ValueError):
        print(f"ok   refused: {name}")
    else:
        print(f"FAIL accepted: {name}", file=sys.stderr)
        failures += 1
for example in schema["examples"]:
    try:
        validator.validate(example)
    except jsonschema.ValidationError as e:
        print(f"FAIL the schema's example: {e.message}", file=sys.stderr)
        failures += 1
sys.exit(1 if failures else 0)
