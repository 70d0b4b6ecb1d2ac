// SPDX-License-Identifier: MIT
#include "canvas/step_svg.h"

#include "canvas/stage_palette.h"
#include "canvas/svg_surface.h"

namespace mirador {

namespace {

// Turns a laid-out step picture into SVG text. The order of the groups is the order of painting:
// background, lines, leaders, label boxes with their texts, then the legend band with its rule, so
// each later group covers the ones before it. Positions come from the layout as they stand; the
// ascent, the swatch length and the gaps are worked out again from the font size with the same
// formulas as the layout uses, and must change together with them. Label and legend texts pass
// through the escaping function on the way in.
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

std::string n(int v) { return std::to_string(v); }

}  // namespace

std::string step_svg(const StepPicture& p)
{
    const std::string w = n(p.width);
    const std::string total = n(p.total_height());
    const std::string f = n(p.font_size);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      w + "\" height=\"" + total + "\" viewBox=\"0 0 " + w + " " + total + "\">\n<rect width=\"" + w +
                      "\" height=\"" + total + "\" fill=\"" + svg_colour(kBackgroundColour) + "\"/>\n" +
                      "<g stroke-width=\"" + n(p.line_width) + "\" stroke-linecap=\"round\" fill=\"none\">\n";
    for (const StageLine& l : p.lines) {
        out += "<line x1=\"" + svg_pixel_centre(l.from.x) + "\" y1=\"" + svg_pixel_centre(l.from.y) + "\" x2=\"" +
               svg_pixel_centre(l.to.x) + "\" y2=\"" + svg_pixel_centre(l.to.y) + "\" stroke=\"" +
               svg_colour(stage_colour(l.kind)) + "\"/>\n";
    }
    out += "</g>\n<g stroke=\"" + svg_colour(kStageTextColour) + "\" stroke-width=\"1\">\n";
    for (const PictureLabel& l : p.labels) {
        // A label without room has a box of width 0 and is left out here and in the box pass
        // below; one beside its point needs no leader.
        if (l.box.width == 0 || !l.box.leader) continue;
        const Pixel e = leader_end(l.box, l.at);
        out += "<line x1=\"" + svg_pixel_centre(l.at.x) + "\" y1=\"" + svg_pixel_centre(l.at.y) + "\" x2=\"" +
               svg_pixel_centre(e.x) + "\" y2=\"" + svg_pixel_centre(e.y) + "\"/>\n";
    }
    // Each label's box in the background, so that lines beneath never hide it.
    out += "</g>\n<g font-family=\"DejaVu Sans, sans-serif\" font-size=\"" + f + "\" fill=\"" +
           svg_colour(kStageTextColour) + "\">\n";
    // Rounds 1901/2048 of the font size up to whole pixels: size 11 gives 10.2, so 11. The box's
    // text has its baseline that far below the 1-pixel inset.
    const int ascent = (1901 * p.font_size + 2047) / 2048;
    for (const PictureLabel& l : p.labels) {
        if (l.box.width == 0) continue;
        out += "<rect x=\"" + n(l.box.x) + "\" y=\"" + n(l.box.y) + "\" width=\"" + n(l.box.width) + "\" height=\"" +
               n(l.box.height) + "\" fill=\"" + svg_colour(kBackgroundColour) + "\" fill-opacity=\"0.85\"/>" +
               "<text x=\"" + n(l.box.x + 1) + "\" y=\"" + n(l.box.y + 1 + ascent) + "\">" + escaped(l.text) +
               "</text>\n";
    }
    // The rule's y of height + 0.5 is the centre of the band's first pixel row, which a stroke of
    // the default width 1 fills exactly.
    out += "</g>\n<g font-family=\"DejaVu Sans, sans-serif\" font-size=\"" + f + "\">\n<line x1=\"0\" y1=\"" +
           n(p.height) + ".5\" x2=\"" + w + "\" y2=\"" + n(p.height) + ".5\" stroke=\"" +
           svg_colour(stage_colour(SegmentKind::ClippedAway)) + "\"/>\n";
    const int swatch = p.font_size * 3 / 2;
    for (const LegendEntry& e : p.legend) {
        const std::string colour = svg_colour(stage_colour(e.kind));
        // A third of the font size above the baseline puts the swatch near the middle of the
        // letters: for size 11, 3 pixels up.
        const int mid = e.y - p.font_size / 3;
        out += "<line x1=\"" + n(e.x) + "\" y1=\"" + n(mid) + "\" x2=\"" + n(e.x + swatch) + "\" y2=\"" + n(mid) +
               "\" stroke=\"" + colour + "\" stroke-width=\"" + n(p.line_width) + "\"/><text x=\"" +
               n(e.x + swatch + p.font_size / 2) + "\" y=\"" + n(e.y) + "\" fill=\"" + colour + "\">" +
               escaped(e.text) + "</text>\n";
    }
    return out + "</g>\n</svg>\n";
}

// Lays the picture out and writes it in one call. No least font size is passed, so the picture's
// own size decides, and `lines` is copied because the layout keeps its own.
std::string step_svg(int width, int height, const std::vector<StageLine>& lines, const std::vector<SvgLabel>& labels,
                     const StageLegend& legend)
{
    return step_svg(step_picture(width, height, lines, labels, legend));
}

}  // namespace mirador
