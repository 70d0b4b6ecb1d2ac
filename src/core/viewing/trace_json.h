// SPDX-License-Identifier: MIT
// The trace as one JSON document (docs/trace-format.md, its schema
// docs/trace.schema.json): the camera, the matrices, the vertices, the edges
// and the fault, and a stage picture's camera and pieces when there is one.
// Numbers are written in their shortest form that reads back to the same
// double.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view_settings/view_params.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador {

// A stage picture as the document gives it: its name ("world",
// "normalized"), the observer camera it was drawn through, and its pieces.
struct JsonStage {
    std::string_view name;
    const ViewParams& camera;
    const std::vector<StageLine>& lines;
};

// The whole document, ending in a line end; `stage` may be null.
[[nodiscard]] std::string trace_json(const ViewParams& camera, const Trace& trace, const JsonStage* stage = nullptr);

// `s` as a JSON string, quotes included: '"' and '\\' escaped, bytes below
// 0x20 as \u00hh, every other byte as it is.
[[nodiscard]] std::string json_string(const std::string& s);

}  // namespace mirador
