// SPDX-License-Identifier: MIT
// The eighteen numeric fields of the control panel, in one table: which
// parameter each one holds, its control, its initial text, the renderer's
// option that sets it, its names in hints and its tooltip; the parameters as
// named groups of fields; and how a redraw reads them.
//
// Every array of eighteen is indexed one way, by edit number: element i
// belongs to field i + 1 (Edit1 to Edit18). The one exception is the order in
// which a redraw reads the fields, kFieldReadOrder.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "core/language.h"
#include "view_settings/view_params.h"

namespace mirador {

inline constexpr int kFieldCount = 18;

struct FieldDescriptor {
    int edit;                       // 1 to 18: the field is Edit<edit>
    std::string_view control;       // its control's name, "Edit<edit>"
    std::string_view name;          // the parameter, as the renderer prints it ("prp.z")
    double& (*value)(ViewParams&);  // the parameter the field holds
    std::string_view initial_text;  // the text the field shows when the panel opens
    std::string_view option;        // the renderer's option that sets it ("--prp")
    int option_position;            // which of the option's values it is, from 0
    std::string_view english;       // its name in the renderer's hints ("--prp Z")
    std::string_view spanish;       // its name in the viewer's hints ("PRP z")
    std::string_view description;   // what it holds, in Spanish, for its tooltip
};

// Field 12 starts at 28.28, not at the start-up camera's 20 sqrt 2. VRP, VPN
// and VUP are in world coordinates, PRP, the planes and the window in view
// coordinates (u, v, n). The option --window takes u-min, u-max, v-min, v-max.
inline constexpr std::array<FieldDescriptor, kFieldCount> kFields = {{
    {1, "Edit1", "vrp.x", [](ViewParams& p) -> double& { return p.vrp.x; }, "16", "--vrp", 0,
     "--vrp X", "VRP x", "VRP x: punto de referencia de la vista, coordenada x"},
    {2, "Edit2", "vrp.y", [](ViewParams& p) -> double& { return p.vrp.y; }, "0", "--vrp", 1,
     "--vrp Y", "VRP y", "VRP y: punto de referencia de la vista, coordenada y"},
    {3, "Edit3", "vrp.z", [](ViewParams& p) -> double& { return p.vrp.z; }, "54", "--vrp", 2,
     "--vrp Z", "VRP z", "VRP z: punto de referencia de la vista, coordenada z"},
    {4, "Edit4", "vpn.x", [](ViewParams& p) -> double& { return p.vpn.x; }, "1", "--vpn", 0,
     "--vpn X", "VPN x", "VPN x: normal del plano de vista, coordenada x"},
    {5, "Edit5", "vpn.y", [](ViewParams& p) -> double& { return p.vpn.y; }, "0", "--vpn", 1,
     "--vpn Y", "VPN y", "VPN y: normal del plano de vista, coordenada y"},
    {6, "Edit6", "vpn.z", [](ViewParams& p) -> double& { return p.vpn.z; }, "1", "--vpn", 2,
     "--vpn Z", "VPN z", "VPN z: normal del plano de vista, coordenada z"},
    {7, "Edit7", "vup.x", [](ViewParams& p) -> double& { return p.vup.x; }, "0", "--vup", 0,
     "--vup X", "VUP x", "VUP x: vector hacia arriba de la vista, coordenada x"},
    {8, "Edit8", "vup.y", [](ViewParams& p) -> double& { return p.vup.y; }, "1", "--vup", 1,
     "--vup Y", "VUP y", "VUP y: vector hacia arriba de la vista, coordenada y"},
    {9, "Edit9", "vup.z", [](ViewParams& p) -> double& { return p.vup.z; }, "0", "--vup", 2,
     "--vup Z", "VUP z", "VUP z: vector hacia arriba de la vista, coordenada z"},
    {10, "Edit10", "prp.x", [](ViewParams& p) -> double& { return p.prp.x; }, "0", "--prp", 0,
     "--prp X", "PRP x", "PRP x: punto de referencia de proyección, coordenada u"},
    {11, "Edit11", "prp.y", [](ViewParams& p) -> double& { return p.prp.y; }, "25", "--prp", 1,
     "--prp Y", "PRP y", "PRP y: punto de referencia de proyección, coordenada v"},
    {12, "Edit12", "prp.z", [](ViewParams& p) -> double& { return p.prp.z; }, "28.28", "--prp", 2,
     "--prp Z", "PRP z", "PRP z: punto de referencia de proyección, coordenada n"},
    {13, "Edit13", "front", [](ViewParams& p) -> double& { return p.planes.front; }, "1", "--front", 0,
     "--front", "F", "F: plano de recorte delantero, coordenada n"},
    {14, "Edit14", "back", [](ViewParams& p) -> double& { return p.planes.back; }, "-29", "--back", 0,
     "--back", "B", "B: plano de recorte trasero, coordenada n"},
    {15, "Edit15", "umin", [](ViewParams& p) -> double& { return p.window.u_min; }, "-20", "--window", 0,
     "--window UMIN", "u-min", "u-min: ventana en el plano de vista, coordenada u mínima"},
    {16, "Edit16", "vmin", [](ViewParams& p) -> double& { return p.window.v_min; }, "-5", "--window", 2,
     "--window VMIN", "v-min", "v-min: ventana en el plano de vista, coordenada v mínima"},
    {17, "Edit17", "umax", [](ViewParams& p) -> double& { return p.window.u_max; }, "20", "--window", 1,
     "--window UMAX", "u-max", "u-max: ventana en el plano de vista, coordenada u máxima"},
    {18, "Edit18", "vmax", [](ViewParams& p) -> double& { return p.window.v_max; }, "35", "--window", 3,
     "--window VMAX", "v-max", "v-max: ventana en el plano de vista, coordenada v máxima"},
}};

// The descriptor of field `edit` (1 to 18).
[[nodiscard]] constexpr const FieldDescriptor& field_descriptor(int edit)
{
    assert(edit >= 1 && edit <= kFieldCount);
    return kFields[static_cast<std::size_t>(edit - 1)];
}

// The name of field `edit` in the hints of `language`: "PRP z" or "--prp Z".
[[nodiscard]] constexpr std::string_view field_name(int edit, Language language)
{
    const FieldDescriptor& f = field_descriptor(edit);
    return language == Language::Spanish ? f.spanish : f.english;
}

// Fields that follow one another in edit order: a parameter's members, or one
// field. Iterating gives their edit numbers; an empty group has none.
struct FieldGroup {
    int first = 0;  // the first field's edit number
    int count = 0;

    // Member `i` (from 0) alone.
    [[nodiscard]] constexpr FieldGroup member(int i) const { return {first + i, 1}; }

    struct Iterator {
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;
        int edit = 0;
        constexpr int operator*() const { return edit; }
        constexpr Iterator& operator++()
        {
            ++edit;
            return *this;
        }
        constexpr Iterator operator++(int)
        {
            const Iterator before = *this;
            ++edit;
            return before;
        }
        friend constexpr bool operator==(Iterator, Iterator) = default;
    };
    [[nodiscard]] constexpr Iterator begin() const { return {first}; }
    [[nodiscard]] constexpr Iterator end() const { return {first + count}; }
    friend constexpr bool operator==(FieldGroup, FieldGroup) = default;
};

// The parameters by name, so that no module writes an edit number.
namespace fields {
inline constexpr FieldGroup vrp{1, 3};
inline constexpr FieldGroup vpn{4, 3};
inline constexpr FieldGroup vup{7, 3};
inline constexpr FieldGroup prp{10, 3};
inline constexpr FieldGroup front{13, 1};  // F
inline constexpr FieldGroup back{14, 1};   // B
inline constexpr FieldGroup window{15, 4};  // u-min, v-min, u-max, v-max
inline constexpr FieldGroup prp_z = prp.member(2);
inline constexpr FieldGroup u_min = window.member(0);
inline constexpr FieldGroup v_min = window.member(1);
inline constexpr FieldGroup u_max = window.member(2);
inline constexpr FieldGroup v_max = window.member(3);
}  // namespace fields

// The fields an option of the renderer sets, in the order it takes their
// values ("--window": u-min, u-max, v-min, v-max); none for another option.
struct OptionFields {
    std::array<int, 4> edits{};
    int count = 0;
};
[[nodiscard]] OptionFields option_fields(std::string_view option);

// The order in which a redraw reads the fields, by edit number: the order in
// which the renderer's options take them, each option where its first field
// stands. The window's four fields are read u-min, u-max, v-min, v-max, which
// is not their numbering.
[[nodiscard]] constexpr std::array<int, kFieldCount> field_read_order()
{
    std::array<int, kFieldCount> order{};
    std::size_t next = 0;
    for (const FieldDescriptor& f : kFields) {
        if (f.option_position != 0) continue;  // read with its option's first field
        const std::size_t start = next;
        for (const FieldDescriptor& g : kFields) {
            if (g.option != f.option) continue;
            order[start + static_cast<std::size_t>(g.option_position)] = g.edit;
            ++next;
        }
    }
    return order;
}
inline constexpr std::array<int, kFieldCount> kFieldReadOrder = field_read_order();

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

// The texts a reading of the fields met last, each with the number it read
// as, for one decimal separator: a text that has not changed since reads as
// the same number, so only the texts that have changed are converted again.
struct FieldReadings {
    FieldTexts texts;
    std::array<double, kFieldCount> values{};
    std::array<bool, kFieldCount> read{};
};

// read_fields() over `texts` through `readings`, which it keeps up to date:
// the same numbers, the same failures, the same fields stored before one.
void read_fields(ViewParams& params, const FieldTexts& texts, std::string_view decimal_separator,
                 FieldReadings& readings);

// The initial texts, written with `decimal_separator` ("28.28" or "28,28").
[[nodiscard]] FieldTexts initial_field_texts(std::string_view decimal_separator);

// The parameters of the viewer's first drawing: the start-up camera with the
// initial texts read over it, on `viewport`.
[[nodiscard]] ViewParams initial_field_params(DeviceViewport viewport);

}  // namespace mirador
