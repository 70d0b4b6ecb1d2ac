// SPDX-License-Identifier: MIT
#include "canvas/image_surface.h"

#include <string>

#include "canvas/line.h"
#include "core/failure.h"

namespace mirador {

// Draws connected lines into an image: each line_to starts where the last move_to or line_to
// ended, and a pen is checked against the palette before it is stored.
template <typename Picture>
BasicImageSurface<Picture>::BasicImageSurface(Picture& image, ColourIndex pen) : image_(image)
{
    set_pen(pen);
}

template <typename Picture>
void BasicImageSurface<Picture>::set_pen(ColourIndex pen)
{
    if (pen >= image_.palette().size()) {
        throw Failure("The palette has no colour " + std::to_string(pen));
    }
    pen_ = pen;
}

template <typename Picture>
void BasicImageSurface<Picture>::line_to(Pixel p)
{
    draw_line(image_, current_, p, pen_);
    current_ = p;
}

// The header declares these two extern, so the member bodies above must be instantiated here for
// users to link.
template class BasicImageSurface<Image>;
template class BasicImageSurface<PackedImage>;

}  // namespace mirador
