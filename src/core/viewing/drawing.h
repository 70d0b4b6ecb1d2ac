// SPDX-License-Identifier: MIT
// Draws the model as clipped lines on a surface:
// world -> view reference coordinates -> canonical volume -> clip -> viewport
// -> pixels, with one move_to and one line_to for each visible edge.
#pragma once

#include <cstdint>

#include "geometry/matrix.h"
#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

class DrawingObserver;  // viewing/trace.h

// A pixel of the client area: origin top left, x to the right, y downwards.
struct Pixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// What drawing needs of the window it draws on. Positions outside the client
// area are accepted; what falls outside is not shown.
class Surface {
public:
    virtual ~Surface() = default;
    // Called before the move_to and line_to of each visible edge, with the
    // edge's 1-based number; surfaces that only draw ignore it.
    virtual void begin_edge(std::int32_t /*number*/) {}
    virtual void move_to(Pixel p) = 0;
    virtual void line_to(Pixel p) = 0;
    // Read at every conversion of a point to a pixel.
    virtual std::int32_t client_height() const = 0;
};

// T(xv_min, yv_min, 0) S(sx, sy, 0) T(1, 1, 1) P, where P sets z to 0:
// x/w and y/w in [-1, 1] land on [xv_min, xv_max] and [yv_min, yv_max].
[[nodiscard]] Matrix4 viewport_matrix(DeviceViewport viewport);

// The pixel of a clipped point: X'/W' straight from extended precision to the
// nearest integer, and the row flipped against the surface's client height.
[[nodiscard]] Pixel to_device_point(const Matrix4& viewport, const Vec4& point, const Surface& surface);

// Transforms the model through normalizing x view orientation and draws every
// edge in order. An edge whose from or to is 0 or beyond the vertex count is
// skipped. The first fault ends the drawing; lines drawn before it stay.
// An observer, if given, is told every step as it is computed (trace.h).
void render_scene(const Matrix4& view_orientation, const Matrix4& normalizing,
                  const WireModel& model, DeviceViewport viewport, Surface& surface,
                  DrawingObserver* observer = nullptr);

// Builds both camera matrices from `params` and renders the model. An
// observer, if given, is also told the fault that ends the redraw.
void redraw(const ViewParams& params, const WireModel& model, Surface& surface,
            DrawingObserver* observer = nullptr);

}  // namespace mirador
