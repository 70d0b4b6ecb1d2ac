// SPDX-License-Identifier: MIT
// The classic projections as cameras fitted to a model.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador {

enum class Preset {
    Front, Top, Side,                        // multiview orthographic
    Isometric, Dimetric, Trimetric,          // axonometric
    Cavalier, Cabinet,                       // oblique
    OnePoint, TwoPoint, ThreePoint,          // perspective
};

// One row per preset: its key (the renderer's --preset), its Spanish name
// (the viewer's menu), and the projection it sets.
struct PresetRow {
    Preset preset;
    std::string_view key;
    std::string_view spanish;
    Projection projection;
};

inline constexpr std::array<PresetRow, 11> kPresets{{
    {Preset::Front, "front", "Frontal (alzado)", Projection::Parallel},
    {Preset::Top, "top", "Planta", Projection::Parallel},
    {Preset::Side, "side", "Perfil", Projection::Parallel},
    {Preset::Isometric, "isometric", "Isométrica", Projection::Parallel},
    {Preset::Dimetric, "dimetric", "Dimétrica", Projection::Parallel},
    {Preset::Trimetric, "trimetric", "Trimétrica", Projection::Parallel},
    {Preset::Cavalier, "cavalier", "Caballera", Projection::Parallel},
    {Preset::Cabinet, "cabinet", "Gabinete", Projection::Parallel},
    {Preset::OnePoint, "one-point", "Perspectiva de un punto de fuga", Projection::Perspective},
    {Preset::TwoPoint, "two-point", "Perspectiva de dos puntos de fuga", Projection::Perspective},
    {Preset::ThreePoint, "three-point", "Perspectiva de tres puntos de fuga", Projection::Perspective},
}};

// The row of `preset`.
[[nodiscard]] const PresetRow& preset_row(Preset preset);

// The preset whose key is exactly `key`, if any.
[[nodiscard]] std::optional<Preset> find_preset(std::string_view key);

// The preset's camera for `box`, framed by the fit's rules (fit.h) in the
// preset's own view: the view plane and the front plane 1 in front of the
// box's nearest corner (F = 0), the back plane 1 behind its farthest
// (B = -(depth + 2)), the window around the box's picture with a margin of 1,
// and the PRP at depth + 2 in front of the view plane: over the centre of the
// box's picture in perspective (as the fit), over the window's centre in the
// orthographic views (so their projectors are exactly perpendicular), and off
// it up and to the right in the oblique ones. The one-point perspective is
// the fit itself. VPN and VUP per preset (docs/presets.md):
//   front     (0, 0, 1)     (0, 1, 0)     top        (0, 1, 0)   (0, 0, -1)
//   side      (1, 0, 0)     (0, 1, 0)     isometric  (1, 1, 1)   (0, 1, 0)
//   dimetric  (1, 1, sqrt 7)(0, 1, 0)     trimetric  (2, 3, 6)   (0, 1, 0)
//   cavalier, cabinet, one-point as front; two-point (1, 0, 1); three-point
//   as isometric.
// Stores beyond a double raise FloatFault(Overflow). The box must hold at
// least one vertex.
[[nodiscard]] ViewParams preset_view(Preset preset, const BoundingBox& box, DeviceViewport viewport);

// The receding axis of the oblique presets: its lines are drawn at this
// angle above the horizontal, at full length (cavalier) or half (cabinet).
inline constexpr double kObliqueRecedingDegrees = 45;

}  // namespace mirador
