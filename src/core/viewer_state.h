// Everything the viewer keeps between commands: the model, its extent, the
// viewing parameters and the viewport of the last redraw. The application
// owns one and passes it by reference; tests and tools make as many as they
// need.
#pragma once

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

struct ViewerState {
    WireModel model;
    BoundingBox box;
    ViewParams params;
    DeviceViewport viewport;
};

// What the control panel's creation does: the house, its box, and the
// start-up parameters with the (still zero) device viewport.
inline void initialize_viewer_state(ViewerState& state)
{
    load_house_model(state.model);
    state.box = compute_bounding_box(state.model);
    set_view_params(state.params, startup_view_setup(state.viewport));
}

}  // namespace mirador
