#include "image_surface.h"

#include <QPen>

namespace mirador {

ImageSurface::ImageSurface(QImage& image) : painter_(&image), height_(image.height())
{
    // A cosmetic pen with square caps covers both end pixels of every line.
    QPen pen(Qt::black);
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    painter_.setPen(pen);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
}

void ImageSurface::line_to(Pixel p)
{
    painter_.drawLine(QPoint(current_.x, current_.y), QPoint(p.x, p.y));
    current_ = p;
}

}  // namespace mirador
