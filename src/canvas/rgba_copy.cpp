// SPDX-License-Identifier: MIT
#include "canvas/rgba_copy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace mirador {

std::uint32_t rgba_word(Rgb colour)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                    static_cast<unsigned char>(colour), 255};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

PixelArea RgbaCopy::update(const Image& image)
{
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const ColourIndex* px = image.pixels();
    std::array<std::uint32_t, 256> colours{};
    const std::vector<Rgb>& palette = image.palette();
    for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) colours[i] = rgba_word(palette[i]);
    if (w != width_ || h != height_ || palette != palette_ || indices_.size() != count) {
        width_ = w;
        height_ = h;
        palette_ = palette;
        indices_.assign(px, px + count);
        words_.resize(count);
        for (std::size_t i = 0; i < count; ++i) words_[i] = colours[px[i]];
        return {0, 0, w, h};
    }
    // The rows that differ, then within them the columns.
    const auto row_differs = [&](std::int32_t y) {
        return std::memcmp(px + std::size_t(y) * w, indices_.data() + std::size_t(y) * w, std::size_t(w)) != 0;
    };
    std::int32_t top = 0;
    while (top < h && !row_differs(top)) ++top;
    if (top == h) return {};
    std::int32_t bottom = h - 1;
    while (bottom > top && !row_differs(bottom)) --bottom;
    std::int32_t left = w;
    std::int32_t right = -1;
    for (std::int32_t y = top; y <= bottom; ++y) {
        const ColourIndex* now = px + std::size_t(y) * w;
        const ColourIndex* was = indices_.data() + std::size_t(y) * w;
        for (std::int32_t x = 0; x < left; ++x) {
            if (now[x] != was[x]) {
                left = x;
                break;
            }
        }
        for (std::int32_t x = w - 1; x > right; --x) {
            if (now[x] != was[x]) {
                right = x;
                break;
            }
        }
    }
    for (std::int32_t y = top; y <= bottom; ++y) {
        const std::size_t row = std::size_t(y) * w;
        for (std::int32_t x = left; x <= right; ++x) {
            indices_[row + x] = px[row + x];
            words_[row + x] = colours[px[row + x]];
        }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace mirador
