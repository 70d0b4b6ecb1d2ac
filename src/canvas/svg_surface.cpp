// SPDX-License-Identifier: MIT
#include "canvas/svg_surface.h"

#include <string>

#include "canvas/stage_palette.h"

namespace mirador {

namespace {

const char* kind_label(SegmentKind k)
{
    switch (k) {
    case SegmentKind::Model: return "model (kept by clipping)";
    case SegmentKind::ClippedAway: return "clipped away";
    case SegmentKind::AxisU: return "u axis";
    case SegmentKind::AxisV: return "v axis";
    case SegmentKind::AxisN: return "n axis";
    case SegmentKind::Window: return "window";
    case SegmentKind::Projector: return "projectors";
    case SegmentKind::ViewVolume: return "view volume";
    case SegmentKind::CanonicalVolume: return "canonical view volume";
    }
    return "?";
}

}  // namespace

std::string svg_colour(Rgb c)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xf];
    return out;
}

std::string svg_pixel_centre(std::int32_t v)
{
    const std::int64_t twice = 2 * std::int64_t(v) + 1;
    const std::int64_t half = (twice < 0 ? -twice : twice) / 2;
    return (twice < 0 ? "-" : "") + std::to_string(half) + ".5";
}

SvgSurface::SvgSurface(std::ostream& out, int width, int height) : out_(out), height_(height)
{
    // Pixel centres lie at half coordinates, so a 1-unit stroke covers
    // exactly one row or column of pixels.
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
         << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
         << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\""
         << svg_colour(kBackgroundColour) << "\"/>\n"
         << "<g stroke=\"" << svg_colour(kLineColour) << "\" stroke-width=\"1\" stroke-linecap=\"square\" "
         << "shape-rendering=\"crispEdges\" fill=\"none\">\n";
}

void SvgSurface::line_to(Pixel p)
{
    out_ << "<line x1=\"" << svg_pixel_centre(from_.x) << "\" y1=\"" << svg_pixel_centre(from_.y) << "\" x2=\""
         << svg_pixel_centre(p.x) << "\" y2=\"" << svg_pixel_centre(p.y) << "\"/>\n";
    from_ = p;
}

void SvgSurface::close() { out_ << "</g>\n</svg>\n"; }

std::string stage_svg(int width, int height, const std::vector<StageLine>& lines,
                      const std::vector<SegmentKind>& legend)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n<rect width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
                      svg_colour(kBackgroundColour) + "\"/>\n" +
                      "<g stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\" fill=\"none\">\n";
    for (const StageLine& l : lines) {
        out += "<line x1=\"" + svg_pixel_centre(l.from.x) + "\" y1=\"" + svg_pixel_centre(l.from.y) + "\" x2=\"" + svg_pixel_centre(l.to.x) +
               "\" y2=\"" + svg_pixel_centre(l.to.y) + "\" stroke=\"" + svg_colour(stage_colour(l.kind)) + "\"/>\n";
    }
    out += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\">\n";
    int y = 14;
    for (const SegmentKind k : legend) {
        const std::string colour = svg_colour(stage_colour(k));
        out += "<line x1=\"6\" y1=\"" + std::to_string(y - 4) + "\" x2=\"22\" y2=\"" + std::to_string(y - 4) +
               "\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"26\" y=\"" + std::to_string(y) +
               "\" fill=\"" + colour + "\">" + kind_label(k) + "</text>\n";
        y += 14;
    }
    return out + "</g>\n</svg>\n";
}

}  // namespace mirador
