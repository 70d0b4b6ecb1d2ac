// SPDX-License-Identifier: MIT
#include "view_settings/view_params.h"

#include "geometry/numeric.h"

namespace mirador {

// Fills a ViewParams with fixed opening values on the caller's viewport, computing only prp.z.
ViewParams startup_view_params(DeviceViewport viewport)
{
    ViewParams p;
    p.vrp = {16, 0, 54};
    p.vpn = {1, 0, 1};
    p.vup = {0, 1, 0};
    p.prp = {0, 25, store(square_root(2) * 20)};  // 28.284271247461902
    // Designated initializers must follow ViewWindow's declaration order, so u_max precedes v_min.
    p.window = {.u_min = -20, .u_max = 20, .v_min = -5, .v_max = 35};
    p.planes = {.front = 1, .back = -29};
    p.viewport = viewport;
    p.projection = Projection::Perspective;
    return p;
}

}  // namespace mirador
