// SPDX-License-Identifier: MIT
#include "canvas/step_picture.h"

#include <algorithm>

namespace mirador {

// Lays out a step picture without drawing it. The font size is settled first, because the label
// boxes and the legend's columns are both measured with it. The lines are moved into the result
// before the labels are placed, so the layout and the legend read them from there.
StepPicture step_picture(int width, int height, std::vector<StageLine> lines, const std::vector<SvgLabel>& labels,
                         const StageLegend& legend, int least_font_size)
{
    StepPicture out;
    out.width = width;
    out.height = height;
    out.font_size = std::max(least_font_size, label_font_size(width, height));
    out.line_width = stage_line_width(width, height);
    out.lines = std::move(lines);

    std::vector<Pixel> points;
    std::vector<std::pair<int, int>> sizes;
    for (const SvgLabel& l : labels) {
        points.push_back(l.at);
        sizes.push_back(label_size(l.text, out.font_size));
    }
    const std::vector<LabelBox> boxes = lay_out_labels(points, sizes, out.lines, width, height);
    // boxes[i] belongs to labels[i]: points and sizes were filled in that order.
    for (std::size_t i = 0; i < labels.size(); ++i) out.labels.push_back({labels[i].text, labels[i].at, boxes[i]});

    std::vector<SegmentKind> kinds;
    for (int k = 0; k < kSegmentKindCount; ++k) {
        const auto kind = static_cast<SegmentKind>(k);
        if (std::any_of(out.lines.begin(), out.lines.end(), [&](const StageLine& l) { return l.kind == kind; })) {
            kinds.push_back(kind);
        }
    }
    const int f = out.font_size;
    const int swatch = f * 3 / 2;
    int column = 0;
    for (const SegmentKind k : kinds) {
        // The widest entry sets the one column width: swatch, gap, text and a trailing gap.
        column = std::max(column, swatch + f / 2 + text_width(legend[static_cast<std::size_t>(k)], f) + f);
    }
    const int margin = std::max(6, f / 2);
    // At least one column, even when an entry is wider than the picture; with no kinds, column is
    // 0 and must not divide.
    const int per_row = std::max(1, column > 0 ? (width - margin) / column : 1);
    const int row = text_height(f) + f / 4 + 2;
    // Rounds up: 9 kinds at 4 to a row give (9 + 3) / 4 = 3 rows.
    const int rows = (static_cast<int>(kinds.size()) + per_row - 1) / per_row;
    out.band = rows * row + margin;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int c = static_cast<int>(i) % per_row;
        const int r = static_cast<int>(i) / per_row;
        out.legend.push_back({kinds[i], std::string(legend[static_cast<std::size_t>(kinds[i])]), margin + c * column,
                              height + margin / 2 + r * row + (1901 * f + 2047) / 2048 + 1});
    }
    return out;
}

}  // namespace mirador
