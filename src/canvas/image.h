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

// A picture stored as a PNG file stores it: each row packed at the fewest
// bits per pixel its palette needs (1 for two colours, then 2, 4 or 8), the
// leftmost pixel in the highest bits of a row's first byte, every row
// starting on a byte of its own, the bits after its last pixel 0. Two
// colours cost one bit a pixel, an eighth of an Image's memory. A new
// picture is all colour 0.
class PackedImage {
public:
    // Throws as Image's constructor does.
    PackedImage(std::int32_t width, std::int32_t height, std::vector<Rgb> palette);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    const std::vector<Rgb>& palette() const { return palette_; }
    int bits_per_pixel() const { return bits_; }
    // Bytes per row.
    std::size_t stride() const { return stride_; }

    const unsigned char* row(std::int32_t y) const { return bytes_.get() + std::size_t(y) * stride_; }
    unsigned char* row(std::int32_t y) { return bytes_.get() + std::size_t(y) * stride_; }
    ColourIndex at(std::int32_t x, std::int32_t y) const
    {
        const std::size_t bit = std::size_t(x) * std::size_t(bits_);
        const int shift = 8 - bits_ - int(bit % 8);
        return ColourIndex((row(y)[bit / 8] >> shift) & ((1u << bits_) - 1));
    }
    void set(std::int32_t x, std::int32_t y, ColourIndex colour)
    {
        const std::size_t bit = std::size_t(x) * std::size_t(bits_);
        const int shift = 8 - bits_ - int(bit % 8);
        unsigned char& byte = row(y)[bit / 8];
        const unsigned mask = ((1u << bits_) - 1) << shift;
        byte = static_cast<unsigned char>((byte & ~mask) | ((unsigned(colour) << shift) & mask));
    }

    // Sets every pixel to `colour`.
    void fill(ColourIndex colour);

private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::int32_t width_;
    std::int32_t height_;
    std::vector<Rgb> palette_;
    int bits_;
    std::size_t stride_;
    std::unique_ptr<unsigned char[], Free> bytes_;
};

// The fewest bits per pixel of a PNG with `colours` palette entries.
[[nodiscard]] constexpr int png_bits_per_pixel(std::size_t colours)
{
    return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

}  // namespace mirador
