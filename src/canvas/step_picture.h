// SPDX-License-Identifier: MIT
// A step picture laid out once for every writer: its lines, its labels with
// their boxes (label_layout.h), and below the drawing a legend band of the
// kinds it draws, so that the legend never covers the drawing. The SVG
// writer (step_svg.h), the PNG writer (step_png.h) and the faces draw the
// same layout, with the same font size and line width.
#pragma once

#include <string>
#include <vector>

#include "canvas/label_layout.h"
#include "viewing/stages.h"

namespace mirador {

// A label as the caller names it: its text (UTF-8) and the labelled point.
struct SvgLabel {
    std::string text;
    Pixel at;
};

struct PictureLabel {
    std::string text;
    Pixel at;
    LabelBox box;  // empty when the label has no room
};

struct LegendEntry {
    SegmentKind kind;
    std::string text;
    int x = 0;  // the swatch's left end and the text's baseline
    int y = 0;
};

struct StepPicture {
    int width = 0;   // the drawing's size; the band lies below it
    int height = 0;
    int band = 0;    // the legend band's height
    int font_size = 11;
    int line_width = 2;
    std::vector<StageLine> lines;
    std::vector<PictureLabel> labels;
    std::vector<LegendEntry> legend;
    [[nodiscard]] int total_height() const { return height + band; }
};

// The layout of a width x height step picture: the labels placed by
// lay_out_labels in their order, and a legend entry for each kind `lines`
// draws, named by `legend`, in rows as many to a row as fit. The labels and
// the legend are label_font_size of the picture's sides high, and at least
// `least_font_size` pixels (a presentation asks for larger ones).
[[nodiscard]] StepPicture step_picture(int width, int height, std::vector<StageLine> lines,
                                       const std::vector<SvgLabel>& labels, const StageLegend& legend,
                                       int least_font_size = 0);

}  // namespace mirador
