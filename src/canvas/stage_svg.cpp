// SPDX-License-Identifier: MIT
#include "canvas/stage_svg.h"

#include <string>
#include <vector>

#include "canvas/image.h"
#include "canvas/label_layout.h"
#include "canvas/stage_palette.h"
#include "canvas/step_svg.h"
#include "canvas/svg_surface.h"

namespace mirador {

// Builds an overview picture as one SVG string, in a single pass from header to closing tag. The
// lines come first, inside a group that sets their shared width and round ends, and the legend
// follows in a second group, so it is painted over any line that reaches the top left corner.
// Colours come from the stage palette by segment kind, and the same kind indexes the legend's
// names. Nothing is kept between calls.
std::string overview_stage_svg(OverviewStage stage, int width, int height, const std::vector<StageLine>& lines,
                               const StageLegend& legend)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n<rect width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
                      svg_colour(kBackgroundColour) + "\"/>\n" +
                      "<g stroke-width=\"" + std::to_string(stage_line_width(width, height)) +
                      "\" stroke-linecap=\"round\" fill=\"none\">\n";
    for (const StageLine& l : lines) {
        out += "<line x1=\"" + svg_pixel_centre(l.from.x) + "\" y1=\"" + svg_pixel_centre(l.from.y) + "\" x2=\"" + svg_pixel_centre(l.to.x) +
               "\" y2=\"" + svg_pixel_centre(l.to.y) + "\" stroke=\"" + svg_colour(stage_colour(l.kind)) + "\"/>\n";
    }
    out += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\">\n";
    // The legend follows the stage, not the lines: a kind listed here gets its row even when
    // `lines` holds none of it.
    const std::vector<SegmentKind> kinds =
        stage == OverviewStage::World
            ? std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::AxisU,
                                       SegmentKind::AxisV, SegmentKind::AxisN, SegmentKind::Window,
                                       SegmentKind::Projector, SegmentKind::ViewVolume}
            : std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::CanonicalVolume};
    // Baseline of the first legend row. Rows are 14 pixels apart and the swatch runs 4 above the
    // baseline, so the first two swatches lie at y 10 and 24.
    int y = 14;
    for (const SegmentKind k : kinds) {
        const std::string colour = svg_colour(stage_colour(k));
        out += "<line x1=\"6\" y1=\"" + std::to_string(y - 4) + "\" x2=\"22\" y2=\"" + std::to_string(y - 4) +
               "\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"26\" y=\"" + std::to_string(y) +
               "\" fill=\"" + colour + "\">" + std::string(legend[static_cast<std::size_t>(k)]) + "</text>\n";
        y += 14;
    }
    return out + "</g>\n</svg>\n";
}

}  // namespace mirador
