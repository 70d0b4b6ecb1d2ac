#include "canvas_surface.h"

namespace mirador::ui {

CanvasSurface::CanvasSurface(SceneWindow& window) : ImageSurface(window.canvas()), window_(window)
{
}

CanvasSurface::~CanvasSurface()
{
    finish();
    window_.present();
}

std::int32_t CanvasSurface::client_height() const
{
    return window_.client_height();
}

}  // namespace mirador::ui
