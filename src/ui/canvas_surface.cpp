/*
 * Sends each line both to the base class, built on the window's image, and to the window as a pair
 * of end points.
 */
#include "canvas_surface.h"

namespace mirador::ui {

CanvasSurface::CanvasSurface(SceneWindow& window)
    : ImageSurface(window.image(), SceneWindow::kLineIndex), window_(window)
{
}

CanvasSurface::~CanvasSurface() { window_.present(); }

void CanvasSurface::move_to(Pixel p)
{
    ImageSurface::move_to(p);
    from_ = p;
}

void CanvasSurface::line_to(Pixel p)
{
    ImageSurface::line_to(p);
    // Must run before from_ moves to p, or the line would start and end at p.
    window_.add_line(from_, p);
    from_ = p;
}

std::int32_t CanvasSurface::client_height() const
{
    return window_.client_height();
}

}  // namespace mirador::ui
