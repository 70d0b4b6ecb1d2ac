// SPDX-License-Identifier: MIT
// The renderer's outputs that need the trace of the redraw: the trace itself
// as text (--format trace) or JSON (--format json, see docs/trace-format.md),
// and the world and normalized stage pictures (--stage) in every format. The
// redraw draws onto no picture; its observer records the trace, and
// finishing writes the output from it. A trace is whole after a fault too
// (it ends with the fault) and is written then; a stage picture is not.
#pragma once

#include <memory>

#include "core/viewer_state.h"
#include "io/output_file.h"
#include "render/options.h"
#include "render/outputs.h"

namespace mirador::render {

// True when the options ask for one of these outputs.
[[nodiscard]] bool needs_trace(const Options& options);

// `state` must outlive the output: finishing reads its model and camera.
std::unique_ptr<Output> make_traced_output(const Options& options, const ViewerState& state,
                                           io::OutputFile& file);

}  // namespace mirador::render
