// SPDX-License-Identifier: MIT
// The trace as JSON (docs/trace-format.md): every number in the shortest form
// that reads back to the same double. A document is the trace, optionally a
// stage picture's lines (and a step's labels), and its end.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "view_settings/view_params.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador {

// The document's start: the camera, the matrices, the vertices, the edges and
// the fault, left open for a stage; trace_json_end() closes it.
[[nodiscard]] std::string trace_json_open(const ViewParams& camera, const Trace& trace);

// The document's end after trace_json_open() and any stage: "\n}\n".
[[nodiscard]] std::string trace_json_end();

// The whole document of the trace alone, as `mirador3d-render --format json`
// writes it when no stage is asked for.
[[nodiscard]] std::string trace_json(const ViewParams& camera, const Trace& trace);

// A stage picture after trace_json_open(): ",\n\"stage\": {" with its name,
// the factor of a step (none for the overviews), the observer camera that drew
// it and its lines, left open for the labels; end it with "}" or
// trace_json_stage_labels() and "}".
[[nodiscard]] std::string trace_json_stage(const std::string& name, const char* factor, const ViewParams& observer,
                                           const std::vector<StageLine>& lines);

// A step's labels inside its stage: ", \"labels\": [...]", each its text and
// its pixel.
struct TraceJsonLabel {
    std::string text;
    Pixel at;
    std::array<std::int32_t, 4> box{};  // x0, y0, x1, y1 (past the last column and row)
    bool leader = false;
};
[[nodiscard]] std::string trace_json_stage_labels(const std::vector<TraceJsonLabel>& labels);

}  // namespace mirador
