// The viewing parameters, the viewport taken from the scene window, their
// start-up values and the fit of the view to a newly loaded model.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/vec.h"
#include "model/wire_model.h"

namespace mirador {

struct ViewParams {
    Vec4 vpn;          // view-plane normal, world coordinates; w is always 1
    Vec4 vup;          // view-up vector, world coordinates; w is always 1
    Vec3 vrp;          // view reference point, world coordinates
    Vec3 prp;          // projection reference point, view coordinates (u, v, n)
    double u_min = 0;  // the window on the view plane
    double v_min = 0;
    double u_max = 0;
    double v_max = 0;
    double f = 0;      // front clipping plane, as an n coordinate
    double b = 0;      // back clipping plane, as an n coordinate
    double xv_min = 0; // the viewport, in pixels
    double yv_min = 0;
    double xv_max = 0;
    double yv_max = 0;
    double zv_min = 0; // always 0
    double zv_max = 0; // always 0
    bool parallel = false;
    friend bool operator==(const ViewParams&, const ViewParams&) = default;
};

// The viewport in whole pixels: (0, client width, 0, client height) of the
// scene window at the last redraw command.
struct DeviceViewport {
    std::int32_t x_min = 0;
    std::int32_t x_max = 0;
    std::int32_t y_min = 0;
    std::int32_t y_max = 0;
    friend bool operator==(const DeviceViewport&, const DeviceViewport&) = default;
};

// The arguments of set_view_params, in its order (the window as u-min, u-max,
// v-min, v-max; the viewport as x-min, y-min, x-max, y-max).
struct ViewSetup {
    bool parallel = false;
    Vec3 vrp, vpn, vup, prp;
    double u_min = 0, u_max = 0, v_min = 0, v_max = 0;
    double f = 0, b = 0;
    double xv_min = 0, yv_min = 0, xv_max = 0, yv_max = 0;
};

// Replaces every field but zv_min and zv_max; vpn and vup get w = 1.
void set_view_params(ViewParams& params, const ViewSetup& setup);

// Copies the device viewport's edges into xv_min, yv_min, xv_max and yv_max,
// as every redraw command does once the fields are read.
void set_viewport_edges(ViewParams& params, const DeviceViewport& viewport);

// The start-up camera: VRP (16, 0, 54), VPN (1, 0, 1), VUP (0, 1, 0),
// PRP (0, 25, 20 sqrt 2), window -20..20 x -5..35, F 1, B -29, perspective,
// and the viewport from `viewport`.
ViewSetup startup_view_setup(const DeviceViewport& viewport);

// The eighteen numbers the control panel shows, numbered as its fields:
// 1-3 VRP, 4-6 VPN, 7-9 VUP, 10-12 PRP, 13 F, 14 B, 15 u-min, 16 v-min,
// 17 u-max, 18 v-max.
inline constexpr int kFieldCount = 18;
double& field_value(ViewParams& params, int field);

// The texts the fields show when the control panel opens, Edit1 to Edit18.
// They give the start-up camera but for PRP z, which reads 28.28.
inline constexpr std::array<std::string_view, kFieldCount> kInitialFieldTexts = {
    "16", "0", "54", "1", "0", "1", "0", "1", "0", "0", "25", "28.28", "1", "-29", "-20", "-5",
    "20", "35"};

// The parameters of the viewer's first drawing where the decimal separator is
// ".": the start-up values with the initial texts read over them, and the
// edges of `viewport`.
ViewParams initial_field_params(const DeviceViewport& viewport);

// The order in which a redraw reads the fields (the window's four fields are
// read u-min, u-max, v-min, v-max, which is not their numbering).
inline constexpr std::array<int, kFieldCount> kFieldReadOrder = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16, 18};

// Converts field_texts[field - 1] for each field in read order and stores it
// at once. The first text that is rejected ends the reading there, with the
// fields read before it stored: ConversionError for a text that is not a
// number, FloatFault(Overflow) for a number beyond the range of a double
// (that field keeps its value).
void read_fields(ViewParams& params, const std::array<std::string_view, kFieldCount>& field_texts,
                 std::string_view decimal_separator);

// A perspective view fitted to `box`: looking along -z from a PRP in front of
// the box's centre at a distance of its depth, the view plane and the front
// plane on its front face, the back plane on its rear face, the window around
// its x and y extent with a margin of 1.
struct ViewFit {
    ViewSetup setup;
    // The texts of the fitted numbers, in read order (kFieldReadOrder).
    std::array<std::string, kFieldCount> texts;
};

ViewFit fit_view_to_model(const BoundingBox& box, const DeviceViewport& viewport,
                          std::string_view decimal_separator);

}  // namespace mirador
