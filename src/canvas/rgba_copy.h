// SPDX-License-Identifier: MIT
// A picture's copy as RGBA bytes, the form a browser's canvas takes: one
// word a pixel (red, green, blue and 255 in memory order), made again for
// each new picture only where it differs from the one before, with the
// rectangle that changed, so that a face copies no more than that to the
// screen.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/image.h"
#include "canvas/line.h"

namespace mirador {

class RgbaCopy {
public:
    // The copy brought up to `image`. Returns the rectangle holding every
    // pixel whose colour changed: the whole picture the first time, for a
    // new size or a new palette; width 0 when nothing changed.
    PixelArea update(const Image& image);
    // The same for a picture whose every pixel outside `drawn` is colour 0
    // (one cleared and then drawn on only there): only where it or the
    // picture before may differ from colour 0 is looked at. The rectangle
    // returned is the same as update(image) returns.
    PixelArea update(const Image& image, PixelArea drawn);

    // The picture's bytes, row by row from the top: width x height words.
    [[nodiscard]] const std::vector<std::uint32_t>& words() const { return words_; }
    [[nodiscard]] std::int32_t width() const { return width_; }
    [[nodiscard]] std::int32_t height() const { return height_; }

private:
    std::vector<ColourIndex> indices_;  // the picture the words were made from
    std::vector<std::uint32_t> words_;
    std::vector<Rgb> palette_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    PixelArea drawn_;  // where the last picture may differ from colour 0
};

// A colour as RGBA bytes read as one word of the machine's byte order.
[[nodiscard]] std::uint32_t rgba_word(Rgb colour);

}  // namespace mirador
