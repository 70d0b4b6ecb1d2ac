// SPDX-License-Identifier: MIT
// redraw() of the core built with the portable extended type.
#pragma once

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

class Surface;

__attribute__((visibility("default"))) void portable_redraw(const ViewParams& params,
                                                            const WireModel& model,
                                                            Surface& surface);

}  // namespace mirador
