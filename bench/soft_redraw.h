// SPDX-License-Identifier: MIT
// redraw() of the core built with a software extended type: the portable
// type (portable_redraw) or the type on GNU MPFR (mpfr_redraw).
#pragma once

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

class Surface;

__attribute__((visibility("default"))) void portable_redraw(const ViewParams& params,
                                                            const WireModel& model,
                                                            Surface& surface);
__attribute__((visibility("default"))) void mpfr_redraw(const ViewParams& params, const WireModel& model,
                                                        Surface& surface);

}  // namespace mirador
