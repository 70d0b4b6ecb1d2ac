// SPDX-License-Identifier: MIT
// The style of the control panel's fields: the application's own, with the
// panel of a line edit (its base and frame) drawn once for each size, state
// and palette and then copied, pixel for pixel as the style draws it over
// the background behind it, so that a field whose text changes repaints
// its text only.
#pragma once

class QStyle;

namespace mirador::ui {

// The fields' style, over the application's style: one for the whole
// program, owned by the application (it outlives every field).
[[nodiscard]] QStyle* field_style();

}  // namespace mirador::ui
