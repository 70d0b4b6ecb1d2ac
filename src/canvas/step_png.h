// SPDX-License-Identifier: MIT
// A step picture (step_picture.h) drawn on an image, for its PNG file: the
// lines at the picture's line width (each 1-pixel line of line.h repeated
// beside itself across the line), the labels in their boxes on the
// background with their leader lines, and the legend band below, the texts
// in DejaVu Sans through FreeType's own monochrome rasteriser: the same
// pixels for the same font file and FreeType version.
#pragma once

#include <string>

#include "canvas/image.h"
#include "canvas/step_picture.h"

namespace mirador {

// The font the labels are drawn in.
[[nodiscard]] const std::string& stage_font_path();

// The palette of step_image: the background, each kind's colour in the
// order of the kinds (kind k is colour k + 1), then the text's.
// Throws Failure when the font cannot be read, and as Image does.
[[nodiscard]] Image step_image(const StepPicture& picture);

}  // namespace mirador
