// SPDX-License-Identifier: MIT
// The stages of the pipeline as pictures: the world with the model and the
// synthetic camera, and the canonical volume with the normalized model, each
// seen through an observer camera of its own and drawn by the same drawing
// code as the scene window (render_scene), on any surface.
//
// The model's edges are split at the clipper's t-enter and t-leave from the
// trace: the kept piece is drawn as Model, the pieces clipping removed as
// ClippedAway. A homogeneous segment maps to world coordinates along the same
// parameter t, so the world point of t is W0 + t (W1 - W0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/wire_model.h"
#include "view_settings/view_params.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador {

enum class SegmentKind : std::uint8_t {
    Model,            // the piece of an edge the clipper kept
    ClippedAway,      // a piece the clipper removed
    AxisU,            // the VRC axes at VRP
    AxisV,
    AxisN,
    Window,           // the window on the view plane
    Projector,        // the projectors through the window's corners
    ViewVolume,       // the view volume between F and B
    CanonicalVolume,  // the canonical view volume
};

struct SegmentKindRow {
    SegmentKind kind;
    const char* key;          // for scripts and SVG classes
    std::string_view spanish;  // as the legend of "Etapas" names it
};

// In the order of SegmentKind.
inline constexpr auto kSegmentKinds = std::to_array<SegmentKindRow>({
    {SegmentKind::Model, "model", "modelo"},
    {SegmentKind::ClippedAway, "clipped-away", "recortado"},
    {SegmentKind::AxisU, "axis-u", "eje u"},
    {SegmentKind::AxisV, "axis-v", "eje v"},
    {SegmentKind::AxisN, "axis-n", "eje n"},
    {SegmentKind::Window, "window", "ventana"},
    {SegmentKind::Projector, "projector", "proyectores"},
    {SegmentKind::ViewVolume, "view-volume", "volumen de visión"},
    {SegmentKind::CanonicalVolume, "canonical-volume", "volumen canónico"},
});
inline constexpr int kSegmentKindCount = static_cast<int>(kSegmentKinds.size());
static_assert(
    [] {
        for (std::size_t i = 0; i < kSegmentKinds.size(); ++i) {
            if (static_cast<std::size_t>(kSegmentKinds[i].kind) != i) return false;
        }
        return kSegmentKinds.back().kind == SegmentKind::CanonicalVolume;
    }(),
    "kSegmentKinds lists every kind once, in the order of SegmentKind");

[[nodiscard]] constexpr const SegmentKindRow& segment_kind_row(SegmentKind kind)
{
    return kSegmentKinds[static_cast<std::size_t>(kind)];
}

// "model", "clipped-away", "axis-u", ...
[[nodiscard]] constexpr const char* segment_kind_key(SegmentKind kind) noexcept
{
    return segment_kind_row(kind).key;
}

struct StageSegment {
    Vec3 from;
    Vec3 to;
    SegmentKind kind = SegmentKind::Model;
    std::int32_t edge = 0;  // the model's edge number, 0 for a camera part
    friend bool operator==(const StageSegment&, const StageSegment&) = default;
};

// The model and the camera in world coordinates, in drawing order: the
// model's pieces, the view volume, the projectors, the window, the axes.
// Edges the trace does not
// reach (a redraw ended by a fault) are drawn whole as Model; the camera's
// geometry may raise the camera's own fault (camera_geometry.h).
[[nodiscard]] std::vector<StageSegment> world_stage(const ViewParams& camera, const WireModel& model,
                                                    const Trace& trace);

// The canonical volume and the normalized model after the division by w.
// Pieces are first clipped to the box |x|, |y| <= 4, -4.5 <= z <= 3.5 around
// the volume (in homogeneous coordinates, so w > 0 on all that is kept).
[[nodiscard]] std::vector<StageSegment> normalized_stage(const Trace& trace);

// Where an observer camera looks from: degrees around the world's y axis
// (0 looks along -z) and above the x-z plane (held within -89..89), and a
// zoom factor.
struct StageView {
    double azimuth = 30;
    double elevation = 25;
    double zoom = 1;
};

// The starting views: the world from the side of the start-up camera, so
// that its view volume shows its depth; the canonical volume from the front
// right, above.
inline constexpr StageView kWorldStageView{-55, 45, 1};
inline constexpr StageView kNormalizedStageView{30, 25, 1};

// A parallel camera looking at the box of `segments` (at least the canonical
// volume for `fit_canonical`) from the direction of `view`, its window
// fitted to the viewport's aspect with a margin.
[[nodiscard]] ViewParams stage_camera(const std::vector<StageSegment>& segments, const StageView& view,
                                      DeviceViewport viewport, bool fit_canonical);

// What a stage picture is drawn on: each visible piece with its kind.
class StageTarget {
public:
    virtual ~StageTarget() = default;
    virtual void stage_line(SegmentKind kind, std::int32_t edge, Pixel from, Pixel to) = 0;
    virtual std::int32_t client_height() const = 0;
};

// Draws the segments through `camera` with render_scene, 50 segments to a
// model at a time.
void draw_stage(const ViewParams& camera, const std::vector<StageSegment>& segments, StageTarget& target);

}  // namespace mirador
