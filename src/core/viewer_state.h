// SPDX-License-Identifier: MIT
// Everything the viewer keeps between commands: the model, its extent and the
// viewing parameters of the last redraw. The application owns one and passes
// it by reference; tests and tools make as many as they need.
#pragma once

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

struct ViewerState {
    WireModel model;
    BoundingBox box;
    ViewParams params;
};

// What the control panel's creation does: the house, its box, and the
// start-up parameters on a (still zero) device viewport.
inline void initialize_viewer_state(ViewerState& state)
{
    load_house_model(state.model);
    state.box = compute_bounding_box(state.model);
    state.params = startup_view_params({});
}

}  // namespace mirador
