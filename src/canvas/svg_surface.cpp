// SPDX-License-Identifier: MIT
#include "canvas/svg_surface.h"

#include <string>

namespace mirador {

// Writes a drawing as SVG text straight to a stream. The constructor emits the header, the
// background and an open group; each line_to adds one line element from the last position; close()
// must come last, since it ends the group and the document.
std::string svg_pixel_centre(std::int32_t v)
{
    // Doubling in 64 bits keeps the half exact and the extremes of v in range: v = -1 gives twice
    // -1 and half 0, so "-0.5".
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
         << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#efefef\"/>\n"
         << "<g stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"square\" "
            "shape-rendering=\"crispEdges\" fill=\"none\">\n";
}

void SvgSurface::line_to(Pixel p)
{
    out_ << "<line x1=\"" << svg_pixel_centre(from_.x) << "\" y1=\"" << svg_pixel_centre(from_.y) << "\" x2=\""
         << svg_pixel_centre(p.x) << "\" y2=\"" << svg_pixel_centre(p.y) << "\"/>\n";
    from_ = p;
}

void SvgSurface::close() { out_ << "</g>\n</svg>\n"; }

}  // namespace mirador
