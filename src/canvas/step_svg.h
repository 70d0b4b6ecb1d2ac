// SPDX-License-Identifier: MIT
// A step picture of the pipeline as SVG: its lines as draw_stage drew them,
// each in its kind's colour, its labels as text beside their points (kept
// inside the picture), and below the picture a legend band of the kinds it
// draws, so that the legend never covers the drawing. The picture is
// `width` x `height` pixels; the band makes the file taller.
#pragma once

#include <string>
#include <vector>

#include "viewing/stages.h"

namespace mirador {

struct SvgLabel {
    std::string text;  // plain text; &, < and > are escaped on writing
    Pixel at;          // the labelled point
};

// Human names of the kinds in the legend: "model (kept by clipping)",
// "clipped away", "u axis", ...
[[nodiscard]] const char* segment_kind_legend(SegmentKind kind) noexcept;

// The legend band's height for `kinds` entries on a picture `width` wide.
[[nodiscard]] int step_svg_legend_height(int width, int kinds);

[[nodiscard]] std::string step_svg(int width, int height, const std::vector<StageLine>& lines,
                                   const std::vector<SvgLabel>& labels);

}  // namespace mirador
