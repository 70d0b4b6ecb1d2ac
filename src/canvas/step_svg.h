// SPDX-License-Identifier: MIT
// A step picture of the pipeline as SVG (step_picture.h): its lines as
// draw_stage drew them, each in its kind's colour and the picture's line
// width, its labels in their boxes on a halo of the background (a leader
// line to a label moved away from its point), and the legend band below.
// The picture is width x height pixels; the band makes the file taller.
#pragma once

#include <string>
#include <vector>

#include "canvas/step_picture.h"
#include "viewing/stages.h"

namespace mirador {

[[nodiscard]] std::string step_svg(const StepPicture& picture);

// step_svg(step_picture(width, height, lines, labels, legend)).
[[nodiscard]] std::string step_svg(int width, int height, const std::vector<StageLine>& lines,
                                   const std::vector<SvgLabel>& labels, const StageLegend& legend);

}  // namespace mirador
