// SPDX-License-Identifier: MIT
#include "canvas/svg_surface.h"

#include <ostream>
#include <string>
#include <utility>

#include "canvas/image.h"

namespace mirador {

// Writes lines as SVG while they are being drawn, without storing them. Both public constructors
// wrap their target in a function and hand it to the private one, which writes the header at once;
// each line_to then adds one element from the current point, and close() writes the closing tags.
// The stream or string is held by reference and must outlive the surface.
std::string svg_colour(Rgb c)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xf];
    return out;
}

std::string svg_pixel_centre(std::int32_t v)
{
    // Works on 2v + 1 in 64 bits, so the largest v does not overflow. The sign is written apart
    // because the half can be 0: v = -1 gives "-0.5", v = -3 gives "-2.5".
    const std::int64_t twice = 2 * std::int64_t(v) + 1;
    const std::int64_t half = (twice < 0 ? -twice : twice) / 2;
    return (twice < 0 ? "-" : "") + std::to_string(half) + ".5";
}

SvgSurface::SvgSurface(std::ostream& out, int width, int height)
    : SvgSurface([&out](std::string_view text) { out.write(text.data(), std::streamsize(text.size())); }, width,
                 height)
{
}

SvgSurface::SvgSurface(std::string& out, int width, int height)
    : SvgSurface([&out](std::string_view text) { out += text; }, width, height)
{
}

SvgSurface::SvgSurface(std::function<void(std::string_view)> write, int width, int height)
    : write_(std::move(write)), height_(height)
{
    // Pixel centres lie at half coordinates, so a 1-unit stroke covers
    // exactly one row or column of pixels.
    const std::string w = std::to_string(width), h = std::to_string(height);
    write_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w +
           "\" height=\"" + h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n<rect width=\"" + w + "\" height=\"" + h +
           "\" fill=\"" + svg_colour(kBackgroundColour) + "\"/>\n<g stroke=\"" + svg_colour(kLineColour) +
           "\" stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\" fill=\"none\">\n");
}

void SvgSurface::line_to(Pixel p)
{
    write_("<line x1=\"" + svg_pixel_centre(from_.x) + "\" y1=\"" + svg_pixel_centre(from_.y) + "\" x2=\"" +
           svg_pixel_centre(p.x) + "\" y2=\"" + svg_pixel_centre(p.y) + "\"/>\n");
    // The end becomes the next start, so a run of line_to calls draws a connected path.
    from_ = p;
}

void SvgSurface::close() { write_("</g>\n</svg>\n"); }

}  // namespace mirador
