// SPDX-License-Identifier: MIT
// The fit of the view to a newly loaded model.
#pragma once

#include <string_view>

#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "view_settings/view_params.h"

namespace mirador {

// A perspective view fitted to `box`: looking along -z, the box framed with a
// margin of 1 on every side. The view plane and the front plane stand 1 in
// front of the box's front face (VRP z = z-max + 1, F = 0), the back plane 1
// behind its rear face (B = -(depth + 2)), the PRP in front of the centre of
// its x and y extent at a distance of its depth + 2, and the window around
// that extent with a margin of 1. Stores that overflow raise
// FloatFault(Overflow). The box must hold at least one vertex.
[[nodiscard]] ViewParams fit_view_to_model(const BoundingBox& box, DeviceViewport viewport);

// The texts the fields show after a fit: the fitted numbers written with
// `decimal_separator`, and "0" or "1" for the fixed ones.
[[nodiscard]] FieldTexts fitted_field_texts(const ViewParams& fitted,
                                            std::string_view decimal_separator);

}  // namespace mirador
