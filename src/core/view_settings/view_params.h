// SPDX-License-Identifier: MIT
// The parameters of the synthetic camera and the device viewport it draws
// into, as plain values, and the start-up camera.
#pragma once

#include <cstdint>

#include "geometry/vec.h"

namespace mirador {

enum class Projection { Perspective, Parallel };

// The window on the view plane, in view reference coordinates (u, v). Its
// members stand in the order the fields are read and the renderer's
// --window option takes them: u-min, u-max, v-min, v-max.
struct ViewWindow {
    double u_min = 0;
    double u_max = 0;
    double v_min = 0;
    double v_max = 0;
    friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

// The front and back clipping planes, as n coordinates.
struct ClipPlanes {
    double front = 0;
    double back = 0;
    friend bool operator==(const ClipPlanes&, const ClipPlanes&) = default;
};

// The device viewport in whole pixels: (0, client width, 0, client height) of
// the window drawn on. Its depth range is always 0 to 0.
struct DeviceViewport {
    std::int32_t x_min = 0;
    std::int32_t x_max = 0;
    std::int32_t y_min = 0;
    std::int32_t y_max = 0;
    friend bool operator==(const DeviceViewport&, const DeviceViewport&) = default;
};

struct ViewParams {
    Vec3 vrp;  // view reference point, world coordinates
    Vec3 vpn;  // view-plane normal, world coordinates
    Vec3 vup;  // view-up vector, world coordinates
    Vec3 prp;  // projection reference point, view reference coordinates (u, v, n)
    ViewWindow window;
    ClipPlanes planes;
    DeviceViewport viewport;
    Projection projection = Projection::Perspective;
    friend bool operator==(const ViewParams&, const ViewParams&) = default;
};

// The start-up camera: VRP (16, 0, 54), VPN (1, 0, 1), VUP (0, 1, 0),
// PRP (0, 25, 20 sqrt 2), window -20..20 x -5..35, F 1, B -29, perspective,
// on `viewport`.
[[nodiscard]] ViewParams startup_view_params(DeviceViewport viewport);

}  // namespace mirador
