// SPDX-License-Identifier: MIT
// The drawing surface on the scene window's image: it draws as every image
// surface does, records each line in the window, reads the window's client
// height at each conversion, and shows the lines on the screen when it is
// destroyed.
#pragma once

#include "canvas/image_surface.h"
#include "ui/scene_window.h"

namespace mirador::ui {

class SceneSurface : public ImageSurface {
public:
    explicit SceneSurface(SceneWindow& window);
    ~SceneSurface() override;

    void move_to(Pixel p) override;
    void line_to(Pixel p) override;
    std::int32_t client_height() const override;

private:
    // Its lines are the scene's, in the line colour: the window draws them
    // again on its screen image.
    using ImageSurface::set_pen;

    SceneWindow& window_;
    Pixel from_;
};

}  // namespace mirador::ui
