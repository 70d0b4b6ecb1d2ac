#include "canvas_surface.h"

namespace mirador::ui {

CanvasSurface::CanvasSurface(SceneWindow& window)
    : ImageSurface(window.image(), SceneWindow::kLineIndex), window_(window)
{
}

CanvasSurface::~CanvasSurface() { window_.present(); }

std::int32_t CanvasSurface::client_height() const
{
    return window_.client_height();
}

}  // namespace mirador::ui
