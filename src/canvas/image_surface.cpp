// SPDX-License-Identifier: MIT
#include "canvas/image_surface.h"

#include <string>

#include "canvas/line.h"
#include "core/failure.h"

namespace mirador {

ImageSurface::ImageSurface(Image& image, ColourIndex pen) : image_(image) { set_pen(pen); }

void ImageSurface::set_pen(ColourIndex pen)
{
    if (pen >= image_.palette().size()) {
        throw Failure("The palette has no colour " + std::to_string(pen));
    }
    pen_ = pen;
}

void ImageSurface::line_to(Pixel p)
{
    draw_line(image_, current_, p, pen_);
    current_ = p;
}

}  // namespace mirador
