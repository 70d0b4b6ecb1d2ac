// SPDX-License-Identifier: MIT
// A drawing surface on an image, drawn as the scene window draws: solid
// 1-pixel lines of the pen's colour that cover both end pixels (see line.h).
// Positions outside the image are accepted; only the part inside is drawn.
// Shared by the scene window and the renderer's PNG output, so that both give
// the same pixels.
#pragma once

#include "canvas/image.h"
#include "viewing/drawing.h"

namespace mirador {

// Picture is Image or PackedImage.
template <typename Picture>
class BasicImageSurface : public Surface {
public:
    // Draws with palette colour `pen`, by default colour 1: the scene's
    // lines on a palette {background, lines}.
    explicit BasicImageSurface(Picture& image, ColourIndex pen = 1);
    BasicImageSurface(const BasicImageSurface&) = delete;
    BasicImageSurface& operator=(const BasicImageSurface&) = delete;

    // Later lines take palette colour `pen`; throws Failure when the palette
    // has no such colour.
    void set_pen(ColourIndex pen);

    void move_to(Pixel p) override { current_ = p; }
    void line_to(Pixel p) override;
    // The image's height; a window's surface reads its client height instead.
    std::int32_t client_height() const override { return image_.height(); }

private:
    Picture& image_;
    ColourIndex pen_ = 0;
    Pixel current_;
};

extern template class BasicImageSurface<Image>;
extern template class BasicImageSurface<PackedImage>;
using ImageSurface = BasicImageSurface<Image>;
using PackedImageSurface = BasicImageSurface<PackedImage>;

}  // namespace mirador
