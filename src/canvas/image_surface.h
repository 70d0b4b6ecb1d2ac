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

class ImageSurface : public Surface {
public:
    // Draws with palette colour `pen`, by default colour 1: the scene's
    // lines on a palette {background, lines}.
    explicit ImageSurface(Image& image, ColourIndex pen = 1);
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    // Later lines take palette colour `pen`; throws Failure when the palette
    // has no such colour.
    void set_pen(ColourIndex pen);

    void move_to(Pixel p) override { current_ = p; }
    void line_to(Pixel p) override;
    // The image's height; a window's surface reads its client height instead.
    std::int32_t client_height() const override { return image_.height(); }

private:
    Image& image_;
    ColourIndex pen_ = 0;
    Pixel current_;
};

}  // namespace mirador
