// SPDX-License-Identifier: MIT
#include "canvas/image.h"

#include <cstring>
#include <string>
#include <utility>

#include "core/failure.h"

namespace mirador {

namespace {

// Zero width or height passes, giving an empty picture. The upper limit of 256 colours matches the
// range of an 8-bit ColourIndex.
void check_size_and_palette(std::int32_t width, std::int32_t height, std::size_t colours)
{
    if (width < 0 || height < 0) {
        throw Failure("Invalid picture size " + std::to_string(width) + "x" + std::to_string(height));
    }
    if (colours == 0 || colours > 256) {
        throw Failure("A palette needs 1 to 256 colours, not " + std::to_string(colours));
    }
}

[[noreturn]] void no_memory(std::int32_t width, std::int32_t height)
{
    throw Failure("Not enough memory for a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels");
}

}  // namespace

Image::Image(std::int32_t width, std::int32_t height, std::vector<Rgb> palette)
    : width_(width), height_(height), palette_(std::move(palette))
{
    // The palette has already been moved into the member, so its size is read there. Negative
    // sizes must be refused before the casts to size_t below.
    check_size_and_palette(width, height, palette_.size());
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // calloc(0) may return null, which would look like a lack of memory, so an empty picture asks
    // for one byte.
    pixels_.reset(static_cast<ColourIndex*>(std::calloc(count == 0 ? 1 : count, 1)));
    if (!pixels_) no_memory(width, height);
}

PackedImage::PackedImage(std::int32_t width, std::int32_t height, std::vector<Rgb> palette)
    : width_(width), height_(height), palette_(std::move(palette)), bits_(1), stride_(0)
{
    check_size_and_palette(width, height, palette_.size());
    bits_ = png_bits_per_pixel(palette_.size());
    // Rounds up to whole bytes: 10 pixels at 1 bit take 2 bytes.
    stride_ = (std::size_t(width) * std::size_t(bits_) + 7) / 8;
    const std::size_t count = stride_ * std::size_t(height);
    bytes_.reset(static_cast<unsigned char*>(std::calloc(count == 0 ? 1 : count, 1)));
    if (!bytes_) no_memory(width, height);
}

void PackedImage::fill(ColourIndex colour)
{
    // The colour repeated across a byte.
    unsigned byte = unsigned(colour) & ((1u << bits_) - 1);
    // Doubles the filled width each turn: colour 1 at 2 bits goes 0x01, 0x05, 0x55. At 8 bits the
    // loop does not run.
    for (int b = bits_; b < 8; b *= 2) byte |= byte << b;
    std::memset(bytes_.get(), int(byte), stride_ * std::size_t(height_));
    // The bits after a row's last pixel stay 0, as libpng packs them.
    const int used = int(std::size_t(width_) * std::size_t(bits_) % 8);
    // With 10 pixels at 1 bit, used is 2 and keep is 0xc0. When used is 0 the last byte is full,
    // or the row is empty, and masking would be wrong.
    if (used != 0) {
        const auto keep = static_cast<unsigned char>(0xff00u >> used);
        for (std::int32_t y = 0; y < height_; ++y) row(y)[stride_ - 1] &= keep;
    }
}

void Image::fill(ColourIndex colour)
{
    std::memset(pixels(), colour, std::size_t(width_) * std::size_t(height_));
}

}  // namespace mirador
