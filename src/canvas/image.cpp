// SPDX-License-Identifier: MIT
#include "canvas/image.h"

#include <cstring>
#include <string>

#include "core/failure.h"

namespace mirador {

Image::Image(std::int32_t width, std::int32_t height, std::vector<Rgb> palette)
    : width_(width), height_(height), palette_(std::move(palette))
{
    if (width < 0 || height < 0) {
        throw Failure("Invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
    }
    if (palette_.empty() || palette_.size() > 256) {
        throw Failure("A palette needs 1 to 256 colours, not " + std::to_string(palette_.size()));
    }
    const std::size_t count = std::size_t(width) * std::size_t(height);
    pixels_.reset(static_cast<ColourIndex*>(std::calloc(count == 0 ? 1 : count, 1)));
    if (!pixels_) {
        throw Failure("Not enough memory for a picture of " + std::to_string(width) + "x" +
                      std::to_string(height) + " pixels");
    }
}

void Image::fill(ColourIndex colour)
{
    std::memset(pixels(), colour, std::size_t(width_) * std::size_t(height_));
}

}  // namespace mirador
