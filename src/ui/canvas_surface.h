// The drawing surface on the scene window's canvas: move_to sets the current
// position, line_to draws an aliased, solid, 1-pixel black line from it (both
// end pixels included) and moves it. Positions outside the canvas are
// accepted; only the part inside is drawn. The lines appear on the screen
// when the surface is destroyed.
#pragma once

#include <QPainter>
#include <QPoint>

#include "scene_window.h"
#include "viewing/drawing.h"

namespace mirador::ui {

class CanvasSurface : public Surface {
public:
    explicit CanvasSurface(SceneWindow& window);
    ~CanvasSurface() override;
    CanvasSurface(const CanvasSurface&) = delete;
    CanvasSurface& operator=(const CanvasSurface&) = delete;

    void move_to(Pixel p) override;
    void line_to(Pixel p) override;
    std::int32_t client_height() const override;

private:
    SceneWindow& window_;
    QPainter painter_;
    Pixel current_;
};

}  // namespace mirador::ui
