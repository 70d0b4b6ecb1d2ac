#include "canvas_surface.h"

#include <QPen>

namespace mirador::ui {

CanvasSurface::CanvasSurface(SceneWindow& window) : window_(window), painter_(&window.canvas())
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

CanvasSurface::~CanvasSurface()
{
    painter_.end();
    window_.present();
}

void CanvasSurface::move_to(Pixel p)
{
    current_ = p;
}

void CanvasSurface::line_to(Pixel p)
{
    painter_.drawLine(QPoint(current_.x, current_.y), QPoint(p.x, p.y));
    current_ = p;
}

std::int32_t CanvasSurface::client_height() const
{
    return window_.client_height();
}

}  // namespace mirador::ui
