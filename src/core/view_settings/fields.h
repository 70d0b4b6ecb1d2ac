// SPDX-License-Identifier: MIT
// The eighteen numeric fields of the control panel: which parameter each one
// holds, its name, its initial text, and how a redraw reads them.
//
// Every array of eighteen is indexed one way, by edit number: element i
// belongs to field i + 1 (Edit1 to Edit18). The one exception is the order in
// which a redraw reads the fields, kFieldReadOrder.
#pragma once

#include <array>
#include <cassert>
#include <string>
#include <string_view>

#include "view_settings/view_params.h"

namespace mirador {

inline constexpr int kFieldCount = 18;

struct FieldDescriptor {
    int edit;                       // 1 to 18: the field is Edit<edit>
    std::string_view control;       // its control's name, "Edit<edit>"
    std::string_view name;          // the parameter, as the renderer prints it ("prp.z")
    double& (*value)(ViewParams&);  // the parameter the field holds
    std::string_view initial_text;  // the text the field shows when the panel opens
};

// Field 12 starts at 28.28, not at the start-up camera's 20 sqrt 2.
inline constexpr std::array<FieldDescriptor, kFieldCount> kFields = {{
    {1, "Edit1", "vrp.x", [](ViewParams& p) -> double& { return p.vrp.x; }, "16"},
    {2, "Edit2", "vrp.y", [](ViewParams& p) -> double& { return p.vrp.y; }, "0"},
    {3, "Edit3", "vrp.z", [](ViewParams& p) -> double& { return p.vrp.z; }, "54"},
    {4, "Edit4", "vpn.x", [](ViewParams& p) -> double& { return p.vpn.x; }, "1"},
    {5, "Edit5", "vpn.y", [](ViewParams& p) -> double& { return p.vpn.y; }, "0"},
    {6, "Edit6", "vpn.z", [](ViewParams& p) -> double& { return p.vpn.z; }, "1"},
    {7, "Edit7", "vup.x", [](ViewParams& p) -> double& { return p.vup.x; }, "0"},
    {8, "Edit8", "vup.y", [](ViewParams& p) -> double& { return p.vup.y; }, "1"},
    {9, "Edit9", "vup.z", [](ViewParams& p) -> double& { return p.vup.z; }, "0"},
    {10, "Edit10", "prp.x", [](ViewParams& p) -> double& { return p.prp.x; }, "0"},
    {11, "Edit11", "prp.y", [](ViewParams& p) -> double& { return p.prp.y; }, "25"},
    {12, "Edit12", "prp.z", [](ViewParams& p) -> double& { return p.prp.z; }, "28.28"},
    {13, "Edit13", "front", [](ViewParams& p) -> double& { return p.planes.front; }, "1"},
    {14, "Edit14", "back", [](ViewParams& p) -> double& { return p.planes.back; }, "-29"},
    {15, "Edit15", "umin", [](ViewParams& p) -> double& { return p.window.u_min; }, "-20"},
    {16, "Edit16", "vmin", [](ViewParams& p) -> double& { return p.window.v_min; }, "-5"},
    {17, "Edit17", "umax", [](ViewParams& p) -> double& { return p.window.u_max; }, "20"},
    {18, "Edit18", "vmax", [](ViewParams& p) -> double& { return p.window.v_max; }, "35"},
}};

// The descriptor of field `edit` (1 to 18).
[[nodiscard]] constexpr const FieldDescriptor& field_descriptor(int edit)
{
    assert(edit >= 1 && edit <= kFieldCount);
    return kFields[static_cast<std::size_t>(edit - 1)];
}

// The order in which a redraw reads the fields, by edit number: the window's
// four fields are read u-min, u-max, v-min, v-max, which is not their
// numbering.
inline constexpr std::array<int, kFieldCount> kFieldReadOrder = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 16, 18};

// The texts of the eighteen fields, by edit number.
using FieldTexts = std::array<std::string, kFieldCount>;
using FieldTextViews = std::array<std::string_view, kFieldCount>;

// Converts the text of each field in read order and stores it at once. The
// first text that is rejected ends the reading there, with the fields read
// before it stored: ConversionError for a text that is not a number,
// FloatFault(Overflow) for a number beyond the range of a double (that field
// keeps its value).
void read_fields(ViewParams& params, const FieldTextViews& texts,
                 std::string_view decimal_separator);

// The initial texts, written with `decimal_separator` ("28.28" or "28,28").
[[nodiscard]] FieldTexts initial_field_texts(std::string_view decimal_separator);

// The parameters of the viewer's first drawing: the start-up camera with the
// initial texts read over it, on `viewport`.
[[nodiscard]] ViewParams initial_field_params(DeviceViewport viewport);

}  // namespace mirador
