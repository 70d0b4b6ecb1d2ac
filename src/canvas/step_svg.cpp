// SPDX-License-Identifier: MIT
#include "canvas/step_svg.h"

#include <algorithm>

#include "canvas/stage_palette.h"
#include "canvas/svg_surface.h"

namespace mirador {

namespace {

constexpr int kRow = 14;         // a legend entry's height
constexpr int kColumn = 170;     // and width
constexpr int kCharWidth = 7;    // a generous width of one character at 11 px
constexpr int kLabelHeight = 13;  // a label's box at 11 px

int columns(int width) { return std::max(1, width / kColumn); }

std::string hex_colour(Rgb c)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xf];
    return out;
}

std::string escaped(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<LabelBox> place_label_boxes(const std::vector<Pixel>& points, const std::vector<std::pair<int, int>>& sizes,
                                        int width, int height)
{
    std::vector<LabelBox> placed;
    const auto overlaps = [&](const LabelBox& b) {
        return std::any_of(placed.begin(), placed.end(), [&](const LabelBox& o) {
            return b.x < o.x + o.width && o.x < b.x + b.width && b.y < o.y + o.height && o.y < b.y + b.height;
        });
    };
    for (std::size_t i = 0; i < points.size() && i < sizes.size(); ++i) {
        // Plain locals: clang 14's lambdas cannot capture structured bindings.
        const int w = sizes[i].first;
        const int h = sizes[i].second;
        const Pixel p = points[i];
        const auto inside = [&](std::int64_t x, std::int64_t y) {
            LabelBox b;
            b.width = w;
            b.height = h;
            b.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 1, std::max(1, width - w - 1)));
            b.y = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 1, std::max(1, height - h - 1)));
            return b;
        };
        const LabelBox candidates[] = {inside(std::int64_t(p.x) + 4, std::int64_t(p.y) - 4 - h),
                                       inside(std::int64_t(p.x) + 4, std::int64_t(p.y) + 4),
                                       inside(std::int64_t(p.x) - 4 - w, std::int64_t(p.y) - 4 - h),
                                       inside(std::int64_t(p.x) - 4 - w, std::int64_t(p.y) + 4)};
        LabelBox chosen = candidates[0];
        for (const LabelBox& c : candidates) {
            if (!overlaps(c)) {
                chosen = c;
                break;
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

int step_svg_legend_height(int width, int kinds)
{
    const int rows = (kinds + columns(width) - 1) / columns(width);
    return rows * kRow + 6;
}

std::string step_svg(int width, int height, const std::vector<StageLine>& lines, const std::vector<SvgLabel>& labels,
                     const StageLegend& legend)
{
    std::vector<SegmentKind> kinds;
    for (int k = 0; k < kSegmentKindCount; ++k) {
        const auto kind = static_cast<SegmentKind>(k);
        if (std::any_of(lines.begin(), lines.end(), [&](const StageLine& l) { return l.kind == kind; })) {
            kinds.push_back(kind);
        }
    }
    const int band = step_svg_legend_height(width, static_cast<int>(kinds.size()));
    const int total = height + band;
    const std::string w = std::to_string(width);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + std::to_string(total) + "\" viewBox=\"0 0 " + w + " " +
                      std::to_string(total) + "\">\n<rect width=\"" + w + "\" height=\"" + std::to_string(total) +
                      "\" fill=\"" + hex_colour(kBackgroundColour) + "\"/>\n" +
                      "<g stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\" fill=\"none\">\n";
    for (const StageLine& l : lines) {
        out += "<line x1=\"" + svg_pixel_centre(l.from.x) + "\" y1=\"" + svg_pixel_centre(l.from.y) + "\" x2=\"" +
               svg_pixel_centre(l.to.x) + "\" y2=\"" + svg_pixel_centre(l.to.y) + "\" stroke=\"" +
               hex_colour(stage_colour(l.kind)) + "\"/>\n";
    }
    // A halo of the background around each letter, so that lines beneath
    // never hide a label.
    out += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\" fill=\"#000000\" stroke=\"" +
           hex_colour(kBackgroundColour) + "\" stroke-width=\"3\" paint-order=\"stroke\">\n";
    std::vector<Pixel> points;
    std::vector<std::pair<int, int>> sizes;
    for (const SvgLabel& label : labels) {
        points.push_back(label.at);
        sizes.push_back({kCharWidth * static_cast<int>(label.text.size()), kLabelHeight});
    }
    const std::vector<LabelBox> boxes = place_label_boxes(points, sizes, width, height);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // The text's baseline near the bottom of its box.
        out += "<text x=\"" + std::to_string(boxes[i].x) + "\" y=\"" + std::to_string(boxes[i].y + kLabelHeight - 3) +
               "\">" + escaped(labels[i].text) + "</text>\n";
    }
    out += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\">\n<line x1=\"0\" y1=\"" + std::to_string(height) +
           ".5\" x2=\"" + w + "\" y2=\"" + std::to_string(height) + ".5\" stroke=\"#a0a0a0\"/>\n";
    const int per_row = columns(width);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int column = static_cast<int>(i) % per_row;
        const int row = static_cast<int>(i) / per_row;
        const int x = 6 + column * kColumn;
        const int y = height + 4 + (row + 1) * kRow - 3;
        const std::string colour = hex_colour(stage_colour(kinds[i]));
        out += "<line x1=\"" + std::to_string(x) + "\" y1=\"" + std::to_string(y - 4) + "\" x2=\"" +
               std::to_string(x + 16) + "\" y2=\"" + std::to_string(y - 4) + "\" stroke=\"" + colour +
               "\" stroke-width=\"2\"/><text x=\"" + std::to_string(x + 20) + "\" y=\"" + std::to_string(y) +
               "\" fill=\"" + colour + "\">" + escaped(std::string(legend[static_cast<std::size_t>(kinds[i])])) + "</text>\n";
    }
    return out + "</g>\n</svg>\n";
}

}  // namespace mirador
