// SPDX-License-Identifier: MIT
// A step picture of the pipeline as SVG: its lines as draw_stage drew them,
// each in its kind's colour, its labels as text beside their points (kept
// inside the picture), and below the picture a legend band of the kinds it
// draws, so that the legend never covers the drawing. The picture is
// `width` x `height` pixels; the band makes the file taller.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "viewing/stages.h"

namespace mirador {

struct SvgLabel {
    std::string text;  // plain text; &, < and > are escaped on writing
    Pixel at;          // the labelled point
};

// Where the labels' boxes go: beside each point, up and to the right if
// that box stays clear of the boxes placed before it, else the first clear
// one of down and to the right, up and to the left, down and to the left
// (or up and to the right when none is clear), always moved in to lie
// whole in the width x height picture. `sizes` are the boxes' widths and
// heights; the result their top left corners, in the same order.
struct LabelBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
[[nodiscard]] std::vector<LabelBox> place_label_boxes(const std::vector<Pixel>& points,
                                                      const std::vector<std::pair<int, int>>& sizes, int width,
                                                      int height);

// The legend band's height for `kinds` entries on a picture `width` wide.
[[nodiscard]] int step_svg_legend_height(int width, int kinds);

// `legend` names each kind in the legend band.
[[nodiscard]] std::string step_svg(int width, int height, const std::vector<StageLine>& lines,
                                   const std::vector<SvgLabel>& labels, const StageLegend& legend);

}  // namespace mirador
