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
    # A fault of a step's picture alone names its step.
    (["--vpn", "-49.2", "-36.84801217329593", "-14.0", "--vup", "-38.5", "-55.0", "1e308",
      "--prp", "16.0", "-47.1", "20.7", "--window", "-7.865194089448423", "-6.4612580245925315", "59.4",
      "-1e308", "--front", "18.627835266830417", "--back", "-55.97327668977983", "--stage", "shear"], 1),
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


def check_order(doc):
    """What the schema cannot say: t_enter <= t_leave."""
    for e in doc["edges"]:
        if "t_enter" in e and e["t_enter"] > e["t_leave"]:
            raise ValueError(f"edge {e['number']}: t_enter > t_leave")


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
broken_failures = {
    "a fault of no step with a kind": lambda d: fault(d).update(kind="overflow"),
    "a step that does not exist": lambda d: fault(d).update(step="guess"),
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
