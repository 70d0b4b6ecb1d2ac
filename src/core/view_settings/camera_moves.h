// SPDX-License-Identifier: MIT
// Moving the camera: orbit about the model, pan, zoom, and the size of the
// step a drag, a wheel notch or a key stands for.
//
// Each move takes a camera and returns a new one; nothing else changes. The
// numbers follow the numeric model (numeric.h): extended intermediates, each
// stored number rounded once, the same bits in every build. A move by
// nothing (orbit 0 0, pan 0 0, zoom 1) returns the camera bit for bit.
#pragma once

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

// The farthest an orbit lifts or lowers the viewer: the angle between the
// view plane's normal and the plane perpendicular to VUP stays within this
// many degrees, so VUP never comes parallel to VPN.
inline constexpr double kOrbitElevationLimitDegrees = 89;

// Turns the camera about the centre of `box` (the midpoint of each extent):
// first by `elevation_degrees` about the camera's u axis, lifting the viewer
// towards VUP when positive, then by `azimuth_degrees` about VUP, carrying
// the viewer towards +u when positive. VPN and VRP - centre turn together, so
// VRP stays on its sphere about the centre and the view plane keeps its
// distance from it; VUP, PRP, the window, F, B, the viewport and the
// projection stay as they are, so the picture turns as a rigid whole.
// The elevation stops at kOrbitElevationLimitDegrees (a camera already
// beyond it is only let back). A camera whose VPN or VUP cannot be oriented
// raises the fault its redraw would raise; a store beyond a double raises
// FloatFault(Overflow), as does an infinite or NaN angle (InvalidOperation),
// at FaultStep::MoveStore.
[[nodiscard]] ViewParams orbit(const ViewParams& params, const BoundingBox& box,
                               double azimuth_degrees, double elevation_degrees);

// Moves VRP by `du` along u and `dv` along v (the window's units), so the
// picture slides by -du, -dv. Faults as orbit's.
[[nodiscard]] ViewParams pan(const ViewParams& params, double du, double dv);

// Scales the window about its centre by 1 / `factor`: above 1 the picture
// grows, below 1 it shrinks. A factor that is not a finite number above 0
// raises Failure(kBadZoomFactor); a store beyond a double FloatFault(Overflow).
[[nodiscard]] ViewParams zoom(const ViewParams& params, double factor);

inline constexpr const char* kBadZoomFactor = "The zoom factor is not a finite number above 0";

// The steps of the faces. Pixels count as the client area does: x to the
// right, y downwards.
struct OrbitAngles {
    double azimuth_degrees = 0;
    double elevation_degrees = 0;
    friend bool operator==(const OrbitAngles&, const OrbitAngles&) = default;
};

struct PanOffset {
    double du = 0;
    double dv = 0;
    friend bool operator==(const PanOffset&, const PanOffset&) = default;
};

inline constexpr double kOrbitDegreesPerPixel = 0.5;
inline constexpr double kKeyStepPixels = 10;       // an arrow key moves as a drag this long
inline constexpr double kZoomFactorPerNotch = 1.25;

// A drag of (dx, dy) pixels turns the model with the pointer: to the right,
// the viewer goes round to the left (azimuth -dx/2); downwards, the viewer
// rises (elevation dy/2).
[[nodiscard]] OrbitAngles orbit_for_drag(double dx_pixels, double dy_pixels);

// A Shift+drag of (dx, dy) pixels slides the picture with the pointer: the
// window's units per pixel from the window and the viewport of `params`. A
// viewport without width or height slides nothing along that side.
[[nodiscard]] PanOffset pan_for_drag(const ViewParams& params, double dx_pixels, double dy_pixels);

enum class ArrowKey { Left, Right, Up, Down };

// An arrow key turns or slides as a drag of kKeyStepPixels in its direction.
[[nodiscard]] OrbitAngles orbit_for_key(ArrowKey key);
[[nodiscard]] PanOffset pan_for_key(const ViewParams& params, ArrowKey key);

// The factor of `notches` wheel notches (or presses of + when positive, of
// - when negative): kZoomFactorPerNotch to that power, rounded once; 0 gives
// exactly 1. From 3181 notches in, the factor overflows (FloatFault(Overflow));
// from about 3340 out it comes to 0, which zoom refuses.
[[nodiscard]] double zoom_factor_for_notches(int notches);

}  // namespace mirador
