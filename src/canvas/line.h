// SPDX-License-Identifier: MIT
// Straight 1-pixel lines on an image.
//
// The line from pixel a to pixel b covers both end pixels and one pixel in
// each column (a flat line, |dx| >= |dy|) or in each row (a steep line,
// |dx| < |dy|) between them: in column x, the row nearest to the exact line
// through the two pixel centres, y = ya + (x - xa) * dy / dx; in a steep
// line, in row y, the nearest column likewise. Where the exact line passes
// midway between two pixels (a tie), the one with the smaller coordinate is
// chosen: the upper pixel in a flat line, the left one in a steep line. The
// pixels depend on the two end points only, not on their order, and a line
// at 45 degrees has no ties.
//
// End points may lie anywhere in the 32-bit range. Only the pixels inside the
// image are drawn, exactly those the same line has there on an image large
// enough to hold it, in time proportional to their number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/image.h"
#include "viewing/drawing.h"

namespace mirador {

void draw_line(Image& image, Pixel a, Pixel b, ColourIndex colour);
void draw_line(PackedImage& image, Pixel a, Pixel b, ColourIndex colour);

// A line `width` pixels wide (at least 1): the 1-pixel line from a to b and
// copies of it moved by 1, -1, 2, -2, ... pixels across it (down and up for
// a flat line, right and left for a steep one), width lines in all.
void draw_wide_line(Image& image, Pixel a, Pixel b, ColourIndex colour, int width);

// A picture of 32-bit pixels held elsewhere (a screen's image): row y starts
// at pixels + y * stride pixels.
struct PixelRows32 {
    std::uint32_t* pixels;
    std::int32_t width;
    std::int32_t height;
    std::ptrdiff_t stride;
};

// The same pixels as on an Image, each set to `value`.
void draw_line(const PixelRows32& picture, Pixel a, Pixel b, std::uint32_t value);

// A rectangle of a picture's pixels: columns [x, x + width), rows [y, y + height).
struct PixelArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Sets every pixel of `area` (inside the picture) to `value`.
void fill_area(const PixelRows32& picture, const PixelArea& area, std::uint32_t value);

// The same line, only its pixels inside `area` (which lies inside the
// picture): what a repaint of that part of a picture draws.
void draw_line(const PixelRows32& picture, const PixelArea& area, Pixel a, Pixel b, std::uint32_t value);

}  // namespace mirador
