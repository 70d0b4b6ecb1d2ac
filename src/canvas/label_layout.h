// SPDX-License-Identifier: MIT
// Where the labels of a stage picture go, as one set of boxes for every
// writer (the faces, the SVG and the PNG): each box beside the point it
// names, inside the picture, clear of every other box, of the other labels'
// points and, where it can be, of the picture's lines; a box that had to
// move away from its point is joined to it by a leader line.
//
// Text is measured with the advance widths of DejaVu Sans, the font the
// pictures are written in, each rounded up to a whole pixel at the font's
// size, so that a box holds its text as any of the writers draws it.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "viewing/stages.h"

namespace mirador {

// A label's box in pixels: its top left corner and its size. An empty box
// (width 0) is a label that has no room in the picture and is not shown.
struct LabelBox {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool leader = false;  // moved away from its point: a line joins them
    friend bool operator==(const LabelBox&, const LabelBox&) = default;
};

[[nodiscard]] constexpr bool boxes_overlap(const LabelBox& a, const LabelBox& b)
{
    return a.width > 0 && b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The font size of a picture's labels and legend, in pixels: 11 up to a
// 440-pixel picture, then a 40th of its smaller side.
[[nodiscard]] int label_font_size(int width, int height);
// The width of a line of the stages' lines, in pixels: 2, and a 400th of
// the smaller side in larger pictures.
[[nodiscard]] int stage_line_width(int width, int height);

// The width of `text` (UTF-8) at `font_size` pixels in DejaVu Sans, and the
// height of one line of it (ascent and descent).
[[nodiscard]] int text_width(std::string_view text, int font_size);
[[nodiscard]] int text_height(int font_size);
// A label's box size for `text`: the text with a pixel of margin each side.
[[nodiscard]] std::pair<int, int> label_size(std::string_view text, int font_size);

// The boxes of labels of `sizes` at `points`, in the same order, placed in
// that order (the first has the first choice) in a width x height picture
// whose `lines` they keep clear of where they can: beside the point at
// growing distances, then anywhere in the picture nearest to it.
[[nodiscard]] std::vector<LabelBox> lay_out_labels(const std::vector<Pixel>& points,
                                                   const std::vector<std::pair<int, int>>& sizes,
                                                   const std::vector<StageLine>& lines, int width, int height);

// The same without lines to keep clear of.
[[nodiscard]] std::vector<LabelBox> place_label_boxes(const std::vector<Pixel>& points,
                                                      const std::vector<std::pair<int, int>>& sizes, int width,
                                                      int height);

// The point of `box` nearest to `at`, where a leader line meets the box.
[[nodiscard]] Pixel leader_end(const LabelBox& box, Pixel at);

}  // namespace mirador
