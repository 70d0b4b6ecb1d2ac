// A drawing surface on a QImage, drawn as the scene window draws: solid,
// aliased, 1-pixel black lines that cover both end pixels, in copy mode.
// Positions outside the image are accepted; only the part inside is drawn.
// Shared by the scene window and the renderer's PNG output, so that both give
// the same pixels.
#pragma once

#include <QImage>
#include <QPainter>

#include "viewing/drawing.h"

namespace mirador {

class ImageSurface : public Surface {
public:
    explicit ImageSurface(QImage& image);
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    void move_to(Pixel p) override { current_ = p; }
    void line_to(Pixel p) override;
    // The image's height; a window's surface reads its client height instead.
    std::int32_t client_height() const override { return height_; }

protected:
    // Ends the painting; the image then holds every line drawn.
    void finish() { painter_.end(); }

private:
    QPainter painter_;
    std::int32_t height_;
    Pixel current_;
};

}  // namespace mirador
