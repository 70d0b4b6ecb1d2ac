// SPDX-License-Identifier: MIT
// The fit of the view to a newly loaded model.
#pragma once

#include <string_view>

#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador {

// A perspective view fitted to `box`: looking along -z from a PRP in front of
// the box's centre at a distance of its depth, the view plane and the front
// plane on its front face, the back plane on its rear face, the window around
// its x and y extent with a margin of 1. Stores that overflow raise
// FloatFault(Overflow).
[[nodiscard]] ViewParams fit_view_to_model(const BoundingBox& box, DeviceViewport viewport);

// The texts the fields show after a fit: the fitted numbers written with
// `decimal_separator`, and "0" or "1" for the fixed ones.
[[nodiscard]] FieldTexts fitted_field_texts(const ViewParams& fitted,
                                            std::string_view decimal_separator);

}  // namespace mirador
