// SPDX-License-Identifier: MIT
// A picture in memory: width x height pixels, each a colour index into the
// picture's palette of up to 256 colours. Rows run from the top, pixels from
// the left; row y starts at pixels() + y * width(). A new picture is all
// colour 0, the background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace mirador {

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
// A pixel's colour: its position in the palette.
using ColourIndex = std::uint8_t;

// The scene's colours: the background of a scene window under the standard
// palette (its button colour) and the model's lines.
inline constexpr Rgb kBackgroundColour = 0xefefef;
inline constexpr Rgb kLineColour = 0x000000;

class Image {
public:
    // Throws Failure when a size is negative, the palette is empty or holds
    // more than 256 colours, and "Not enough memory for a picture of W x H
    // pixels" when the pixels cannot be had.
    Image(std::int32_t width, std::int32_t height, std::vector<Rgb> palette);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    const std::vector<Rgb>& palette() const { return palette_; }

    ColourIndex* pixels() { return pixels_.get(); }
    const ColourIndex* pixels() const { return pixels_.get(); }
    const ColourIndex* row(std::int32_t y) const { return pixels() + std::size_t(y) * width_; }
    ColourIndex at(std::int32_t x, std::int32_t y) const { return row(y)[x]; }

    // Sets every pixel to `colour`.
    void fill(ColourIndex colour);

private:
    struct Free {
        void operator()(ColourIndex* p) const { std::free(p); }
    };
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Rgb> palette_;
    // From calloc: a large picture of background costs no memory until drawn on.
    std::unique_ptr<ColourIndex[], Free> pixels_;
};

}  // namespace mirador
