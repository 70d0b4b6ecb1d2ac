// SPDX-License-Identifier: MIT
// The steps of the pipeline, in one table each: the matrices a redraw forms
// (MatrixStep, told to a drawing observer) and the steps where a fault can
// arise (FaultStep, carried by the fault). Every row gives the step its key
// for scripts, its formula, and its labels for people in English and Spanish;
// a fault's row also names the matrix it is part of. The trace, "Etapas" and
// the diagnosis read these rows; the counts are the tables' sizes.
//
// In a label, {0} stands for the vertex, edge or field the fault concerns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/language.h"
#include "geometry/fault_site.h"

namespace mirador {

enum class MatrixStep : std::uint8_t {
    TranslateVrp,           // T(-VRP)
    Rotation,               // R
    ViewOrientation,        // VO = R T(-VRP)
    Shear,                  // SH
    T1,                     // T(-PRP); the identity in parallel
    T2,                     // T(-CW, -F): by -CW.x, -CW.y, -F; the identity in perspective
    Scale,                  // S
    PerspectiveToParallel,  // Mpp, the identity in parallel
    ShearT1,                // SH T1
    T2ShearT1,              // T2 (SH T1)
    ScaleT2ShearT1,         // S (T2 SH T1)
    Normalizing,            // N = Mpp (S T2 SH T1), the formulas' T2 and T1 as above
    Total,                  // N VO, the matrix every vertex goes through
    Viewport,               // the viewport matrix
};

struct MatrixStepRow {
    MatrixStep step;
    std::string_view key;      // "translate_vrp"
    std::string_view formula;  // "T(-VRP)", as the trace and "Etapas" name the matrix
    std::string_view english;
    std::string_view spanish;
};

// In the order of MatrixStep, which is the order a redraw forms them in.
inline constexpr auto kMatrixSteps = std::to_array<MatrixStepRow>({
    {MatrixStep::TranslateVrp, "translate_vrp", "T(-VRP)", "translation of VRP to the origin",
     "traslación de VRP al origen"},
    {MatrixStep::Rotation, "rotation", "R", "rotation of u, v, n onto x, y, z",
     "rotación de u, v, n sobre x, y, z"},
    {MatrixStep::ViewOrientation, "view_orientation", "VO = R T(-VRP)", "view orientation matrix",
     "matriz de orientación de la vista"},
    {MatrixStep::Shear, "shear", "SH", "shear of the direction of projection onto the z axis",
     "inclinación que lleva la recta del PRP al centro de la ventana sobre el eje z"},
    {MatrixStep::T1, "t1", "T(-PRP)", "translation of PRP to the origin (perspective)",
     "traslación del PRP al origen (perspectiva)"},
    {MatrixStep::T2, "t2", "T(-CW, -F)", "translation of the window's centre and F to the origin (parallel)",
     "traslación del centro de la ventana y de F al origen (paralela)"},
    {MatrixStep::Scale, "scale", "S", "scale to the canonical volume", "escala al volumen canónico"},
    {MatrixStep::PerspectiveToParallel, "perspective_to_parallel", "Mpp",
     "perspective volume to parallel volume", "de volumen en perspectiva a volumen paralelo"},
    {MatrixStep::ShearT1, "shear_t1", "SH T(-PRP)", "product SH T(-PRP)", "producto SH T(-PRP)"},
    {MatrixStep::T2ShearT1, "t2_shear_t1", "T(-CW, -F) SH T(-PRP)", "product T(-CW, -F) SH T(-PRP)",
     "producto T(-CW, -F) SH T(-PRP)"},
    {MatrixStep::ScaleT2ShearT1, "scale_t2_shear_t1", "S T(-CW, -F) SH T(-PRP)",
     "product S T(-CW, -F) SH T(-PRP)", "producto S T(-CW, -F) SH T(-PRP)"},
    {MatrixStep::Normalizing, "normalizing", "N = Mpp S T(-CW, -F) SH T(-PRP)", "normalizing matrix",
     "matriz de normalización"},
    {MatrixStep::Total, "total", "N VO", "total matrix", "matriz total"},
    {MatrixStep::Viewport, "viewport", "Viewport", "viewport matrix",
     "matriz de la ventana de dispositivo"},
});
inline constexpr int kMatrixStepCount = static_cast<int>(kMatrixSteps.size());

struct FaultStepRow {
    FaultStep step;
    std::string_view key;      // "rotation_rz", as the trace names the fault's step
    std::string_view formula;  // what the step computes
    std::string_view english;
    std::string_view spanish;  // as "Etapas" names the fault's step
    std::optional<MatrixStep> matrix;  // the matrix it is part of, if any
};

// In the order of FaultStep.
inline constexpr auto kFaultSteps = std::to_array<FaultStepRow>({
    {FaultStep::Unknown, "unknown", "", "", "", std::nullopt},
    {FaultStep::RotationRz, "rotation_rz", "n = VPN / |VPN|", "R: n = VPN / |VPN|",
     "R: n = VPN / |VPN|", MatrixStep::Rotation},
    {FaultStep::RotationRx, "rotation_rx", "u = VUP × n / |VUP × n|", "R: u = VUP × n normalised",
     "R: u = VUP × n normalizado", MatrixStep::Rotation},
    {FaultStep::RotationRy, "rotation_ry", "v = n × u", "R: v = n × u", "R: v = n × u",
     MatrixStep::Rotation},
    {FaultStep::ViewOrientationProduct, "view_orientation_product", "VO = R T(-VRP)",
     "VO = R T(-VRP)", "VO = R T(-VRP)", MatrixStep::ViewOrientation},
    {FaultStep::WindowCentre, "window_centre", "CW = ((u-min + u-max) / 2, (v-min + v-max) / 2)",
     "window centre CW", "centro de la ventana CW", MatrixStep::Shear},
    {FaultStep::DirectionOfProjection, "direction_of_projection", "DOP = CW - PRP",
     "direction of projection DOP = CW - PRP", "del PRP al centro de la ventana DOP = CW - PRP",
     MatrixStep::Shear},
    {FaultStep::ShearX, "shear_x", "shx = -DOP.x / DOP.z", "SH: shx = -DOP.x / DOP.z",
     "SH: shx = -DOP.x / DOP.z", MatrixStep::Shear},
    {FaultStep::ShearY, "shear_y", "shy = -DOP.y / DOP.z", "SH: shy = -DOP.y / DOP.z",
     "SH: shy = -DOP.y / DOP.z", MatrixStep::Shear},
    {FaultStep::ScaleX, "scale_x",
     "2 / (u-max - u-min); perspective: -2 PRP z / ((u-max - u-min) (B - PRP z))", "S: x factor",
     "S: factor x", MatrixStep::Scale},
    {FaultStep::ScaleY, "scale_y",
     "2 / (v-max - v-min); perspective: -2 PRP z / ((v-max - v-min) (B - PRP z))", "S: y factor",
     "S: factor y", MatrixStep::Scale},
    {FaultStep::ScaleZ, "scale_z", "1 / (F - B); perspective: -1 / (B - PRP z)", "S: z factor",
     "S: factor z", MatrixStep::Scale},
    {FaultStep::FrontDepth, "front_depth", "z_min = -(F - PRP z) / (B - PRP z)", "Mpp: z_min",
     "Mpp: z_min", MatrixStep::PerspectiveToParallel},
    {FaultStep::MppZZ, "mpp_zz", "Mpp[3,3] = 1 / (1 + z_min)", "Mpp[3,3] = 1 / (1 + z_min)",
     "Mpp[3,3] = 1 / (1 + z_min)", MatrixStep::PerspectiveToParallel},
    {FaultStep::MppZW, "mpp_zw", "Mpp[3,4] = -z_min / (1 + z_min)",
     "Mpp[3,4] = -z_min / (1 + z_min)", "Mpp[3,4] = -z_min / (1 + z_min)",
     MatrixStep::PerspectiveToParallel},
    {FaultStep::NormalizingProduct, "normalizing_product", "N = Mpp S T(-CW, -F) SH T(-PRP)",
     "N = Mpp S T(-CW, -F) SH T(-PRP)", "N = Mpp S T(-CW, -F) SH T(-PRP)", MatrixStep::Normalizing},
    {FaultStep::TotalProduct, "total_product", "N VO", "N VO", "N VO", MatrixStep::Total},
    {FaultStep::VertexTransform, "vertex_transform", "N VO P", "transform of vertex {0}",
     "transformación del vértice {0}", MatrixStep::Total},
    {FaultStep::Viewport, "viewport", "Viewport", "viewport matrix",
     "matriz de la ventana de dispositivo", MatrixStep::Viewport},
    {FaultStep::Clip, "clip", "t-enter, t-leave", "clipping of edge {0}", "recorte de la arista {0}",
     std::nullopt},
    {FaultStep::DevicePoint, "device_point", "Viewport P: X', Y', W'; X'/W', Y'/W'",
     "pixels of edge {0}", "píxeles de la arista {0}", MatrixStep::Viewport},
    {FaultStep::PixelRange, "pixel_range", "round(X'/W'), round(Y'/W')",
     "pixel of edge {0} beyond 32 bits", "píxel de la arista {0} fuera de 32 bits",
     MatrixStep::Viewport},
    {FaultStep::FitStore, "fit_store", "", "fit to the model", "ajuste al modelo", std::nullopt},
    {FaultStep::MoveStore, "move_store", "", "move of the camera", "movimiento de la cámara", std::nullopt},
    {FaultStep::FieldValue, "field_value", "", "number of field {0}", "número del campo {0}",
     std::nullopt},
    {FaultStep::SceneCoordinate, "scene_coordinate", "", "coordinate of vertex {0} of the scene file",
     "coordenada del vértice {0} del archivo de escena", std::nullopt},
    {FaultStep::WorldStage, "world_stage", "T(VRP) R^T (u, v, n)", "the world stage's picture",
     "imagen de la etapa del mundo", std::nullopt},
    {FaultStep::NormalizedStage, "normalized_stage", "", "normalized stage's picture",
     "imagen de la etapa normalizada", std::nullopt},
    {FaultStep::CameraStage, "camera_stage", "", "picture of step camera",
     "imagen del paso de la cámara", std::nullopt},
    {FaultStep::TranslateVrpStage, "translate_vrp_stage", "T(-VRP)", "picture of step translate-vrp",
     "imagen del paso T(-VRP)", std::nullopt},
    {FaultStep::RotateStage, "rotate_stage", "R", "picture of step rotate", "imagen del paso R",
     std::nullopt},
    {FaultStep::TranslatePrpStage, "translate_prp_stage", "T(-PRP)", "picture of step translate-prp",
     "imagen del paso T(-PRP)", std::nullopt},
    {FaultStep::ShearStage, "shear_stage", "SH", "picture of step shear", "imagen del paso SH",
     std::nullopt},
    {FaultStep::TranslateWindowStage, "translate_window_stage", "T(-CW, -F)",
     "picture of step translate-window", "imagen del paso T(-CW, -F)", std::nullopt},
    {FaultStep::ScaleStage, "scale_stage", "S", "picture of step scale", "imagen del paso S",
     std::nullopt},
    {FaultStep::CanonicalStage, "canonical_stage", "Mpp", "picture of step canonical",
     "imagen del paso Mpp", std::nullopt},
    {FaultStep::CameraFile, "camera_file", "", "the camera file", "el archivo de cámara",
     std::nullopt},
});

namespace detail {
template <class Table>
constexpr bool steps_in_order(const Table& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].step) != i) return false;
    }
    return true;
}
}  // namespace detail
static_assert(detail::steps_in_order(kMatrixSteps) && kMatrixSteps.back().step == MatrixStep::Viewport,
              "kMatrixSteps lists every matrix once, in the order of MatrixStep");
static_assert(detail::steps_in_order(kFaultSteps) &&
                  kFaultSteps.back().step == FaultStep::CameraFile,
              "kFaultSteps lists every step once, in the order of FaultStep");

[[nodiscard]] constexpr const MatrixStepRow& step_row(MatrixStep step)
{
    return kMatrixSteps[static_cast<std::size_t>(step)];
}
[[nodiscard]] constexpr const FaultStepRow& step_row(FaultStep step)
{
    return kFaultSteps[static_cast<std::size_t>(step)];
}

// The key and formula as the trace writes them (every text of the tables is
// a literal, so it ends in a NUL).
[[nodiscard]] constexpr const char* matrix_step_key(MatrixStep step) noexcept
{
    return step_row(step).key.data();
}
[[nodiscard]] constexpr const char* matrix_step_label(MatrixStep step) noexcept
{
    return step_row(step).formula.data();
}
[[nodiscard]] constexpr const char* fault_step_key(FaultStep step) noexcept
{
    return step_row(step).key.data();
}

// The label of the site's step in `language`, with its number put in: "recorte
// de la arista 3". Empty for an unknown step.
[[nodiscard]] std::string step_label(FaultSite site, Language language);

// `pattern` with each {0} replaced by `number`.
[[nodiscard]] std::string with_number(std::string_view pattern, std::int32_t number);

}  // namespace mirador
