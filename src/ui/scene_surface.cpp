// SPDX-License-Identifier: MIT
#include "ui/scene_surface.h"

namespace mirador::ui {

SceneSurface::SceneSurface(SceneWindow& window)
    : ImageSurface(window.drawing_image(), SceneWindow::kLineIndex), window_(window)
{
}

SceneSurface::~SceneSurface() { window_.present(); }

void SceneSurface::move_to(Pixel p)
{
    ImageSurface::move_to(p);
    from_ = p;
}

void SceneSurface::line_to(Pixel p)
{
    // A pending image is made from the recorded lines when it is asked for.
    if (window_.image_pending()) {
        ImageSurface::move_to(p);
    } else {
        ImageSurface::line_to(p);
    }
    window_.add_line(from_, p);
    from_ = p;
}

std::int32_t SceneSurface::client_height() const
{
    return window_.client_height();
}

}  // namespace mirador::ui
