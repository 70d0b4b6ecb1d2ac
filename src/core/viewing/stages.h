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
#include <optional>
#include <string_view>
#include <vector>

#include "model/wire_model.h"
#include "view_settings/view_params.h"
#include "viewing/drawing.h"
#include "viewing/steps.h"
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
    AxisX,            // the world's axes at its origin, or the normalized
    AxisY,            //   coordinates' axes in the canonical step
    AxisZ,
    Projection,       // the direction of projection, from PRP to the window's centre
};

struct SegmentKindRow {
    SegmentKind kind;
    const char* key;  // for scripts and SVG classes
};

// In the order of SegmentKind.
inline constexpr auto kSegmentKinds = std::to_array<SegmentKindRow>({
    {SegmentKind::Model, "model"},
    {SegmentKind::ClippedAway, "clipped-away"},
    {SegmentKind::AxisU, "axis-u"},
    {SegmentKind::AxisV, "axis-v"},
    {SegmentKind::AxisN, "axis-n"},
    {SegmentKind::Window, "window"},
    {SegmentKind::Projector, "projector"},
    {SegmentKind::ViewVolume, "view-volume"},
    {SegmentKind::CanonicalVolume, "canonical-volume"},
    {SegmentKind::AxisX, "axis-x"},
    {SegmentKind::AxisY, "axis-y"},
    {SegmentKind::AxisZ, "axis-z"},
    {SegmentKind::Projection, "projection"},
});
inline constexpr int kSegmentKindCount = static_cast<int>(kSegmentKinds.size());
// The kinds of the world and normalized pictures, the first nine: their
// pictures keep a palette of these only.
inline constexpr int kOverviewSegmentKindCount = 9;
static_assert(
    [] {
        for (std::size_t i = 0; i < kSegmentKinds.size(); ++i) {
            if (static_cast<std::size_t>(kSegmentKinds[i].kind) != i) return false;
        }
        return kSegmentKinds.back().kind == SegmentKind::Projection;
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

// ---- The pipeline step by step ----
//
// The model and the view volume after each factor in the order the
// pipeline composes them. Perspective: Camera, TranslateVrp, Rotate,
// TranslatePrp, Shear, Scale (the canonical perspective frustum) and
// Canonical (after Mpp: the canonical parallel volume the clipper uses).
// Parallel: Camera, TranslateVrp, Rotate, Shear, TranslateWindow and Scale
// (the canonical parallel volume). Then the device picture.
//
// Each step's points come from the trace's matrices:
//   Camera        world coordinates: the model's vertices and the camera's
//                 parts (camera_geometry);
//   TranslateVrp  T(-VRP) times each of those points;
//   Rotate        view reference coordinates: the trace's view_reference of
//                 each vertex, the camera's parts as view_reference_geometry
//                 computes them;
//   later steps   the trace's product of the factors so far (T1, SH T1,
//                 T2 SH T1, S T2 SH T1) times each Rotate point, by
//                 transform_vertices (extended precision, rounded once;
//                 every such factor is affine, so w stays 1);
//   Canonical     the normalized model as normalized_stage draws it, the
//                 canonical volume and the axes x, y, z of the normalized
//                 coordinates (1.5 long from the front face's centre).
// Every step draws a fixed frame: the axes x, y, z of its own coordinates
// (the world's at Camera, those the step's factor produces after it) from
// their origin, (0, 0, 0), each as long as the u, v, n axes before S and 1.5
// from S on. The frame stands still and the model and the camera move: after
// T(-VRP) the VRP is at the origin, after R u, v, n lie along x, y, z, after
// T(-PRP) the eye is at the origin, after SH the window's centre lies on the
// z axis, after S the volume is the canonical one.
// Every step can be drawn in either projection: a factor that is the
// identity there (T1 and Mpp in parallel, T2 in perspective) leaves the
// points of the step before it.
enum class StageStep : std::uint8_t {
    Camera,
    TranslateVrp,
    Rotate,
    TranslatePrp,
    Shear,
    TranslateWindow,
    Scale,
    Canonical,
};

// Where a step's points come from (every step also draws the camera's
// parts and the axes the same way).
enum class StagePoints : std::uint8_t {
    World,          // world coordinates
    TranslatedWorld,  // the step's factor times each world point
    ViewReference,  // view reference coordinates, from the trace
    Product,        // the trace's product `product` times each view reference point
    Normalized,     // the normalized model and the canonical volume (normalized_stage)
};

// The facts of each step, in one row: its key (the renderer's --stage
// name), the factor it applies (the trace's matrix, whose formula names
// it), where its points come from, and the projections it is a step of.
struct StageStepRow {
    StageStep step;
    std::string_view key;              // "translate-vrp"
    std::optional<MatrixStep> matrix;  // the factor; Camera has none
    StagePoints points;
    std::optional<MatrixStep> product;  // for StagePoints::Product
    bool perspective;                   // a step of each projection
    bool parallel;
    // The factor's name: its matrix's formula ("T(-PRP)"), "" for Camera.
    [[nodiscard]] constexpr std::string_view factor() const { return matrix ? step_row(*matrix).formula : ""; }
};

// In the order of StageStep, which is the order the pipeline applies them.
inline constexpr auto kStageSteps = std::to_array<StageStepRow>({
    {StageStep::Camera, "camera", std::nullopt, StagePoints::World, std::nullopt, true, true},
    {StageStep::TranslateVrp, "translate-vrp", MatrixStep::TranslateVrp, StagePoints::TranslatedWorld, std::nullopt,
     true, true},
    {StageStep::Rotate, "rotate", MatrixStep::Rotation, StagePoints::ViewReference, std::nullopt, true, true},
    {StageStep::TranslatePrp, "translate-prp", MatrixStep::T1, StagePoints::Product, MatrixStep::T1, true, false},
    {StageStep::Shear, "shear", MatrixStep::Shear, StagePoints::Product, MatrixStep::ShearT1, true, true},
    {StageStep::TranslateWindow, "translate-window", MatrixStep::T2, StagePoints::Product, MatrixStep::T2ShearT1,
     false, true},
    {StageStep::Scale, "scale", MatrixStep::Scale, StagePoints::Product, MatrixStep::ScaleT2ShearT1, true, true},
    {StageStep::Canonical, "canonical", MatrixStep::PerspectiveToParallel, StagePoints::Normalized, std::nullopt,
     true, false},
});
inline constexpr int kStageStepCount = static_cast<int>(kStageSteps.size());
static_assert(detail::steps_in_order(kStageSteps) && kStageSteps.back().step == StageStep::Canonical,
              "kStageSteps lists every step once, in the order of StageStep");

[[nodiscard]] constexpr const StageStepRow& stage_step_row(StageStep step)
{
    return kStageSteps[static_cast<std::size_t>(step)];
}
// The steps of a projection, in order (the device picture comes after).
[[nodiscard]] std::vector<StageStep> stage_steps(Projection projection);

// The names of the segment kinds, in the order of the kinds: the legend of
// a stage picture (the texts are the application's).
using StageLegend = std::array<std::string_view, kSegmentKindCount>;

// The named points of a step picture.
enum class LabelKind : std::uint8_t { Vrp, Prp, U, V, N, X, Y, Z, Front, Back, Window };
inline constexpr int kLabelKindCount = 11;

struct StageLabel {
    Vec3 at;
    LabelKind kind;
    friend bool operator==(const StageLabel&, const StageLabel&) = default;
};

struct StepStage {
    StageStep step = StageStep::Camera;
    // In drawing order: the model's pieces, the projectors, the view
    // volume, the direction of projection, the window, the world's axes
    // and the view axes; at Canonical the volume, the model, the axes.
    std::vector<StageSegment> segments;
    // VRP, PRP, the tips of u, v, n and x, y, z, the centres of the
    // volume's faces on F and B, and the window's corner (u-min, v-max).
    std::vector<StageLabel> labels;
};

// Throws Failure when the trace did not reach the step's matrix (a redraw
// ended by a fault before it): "the redraw ended before this step", or
// with the camera geometry's own fault.
[[nodiscard]] StepStage step_stage(StageStep step, const ViewParams& camera, const WireModel& model,
                                   const Trace& trace);

// The starting view of the step pictures: from the front left, above, so
// that with the start-up camera the world's axes and the view axes are all
// seen at an angle.
inline constexpr StageView kStepStageView{-35, 30, 1};

// The observer of a step picture: a parallel camera fitted (as
// stage_camera fits) to every segment and label of `stage`, so that
// nothing the step draws is cut by it at zoom 1. Throws Failure for points
// so large that no observer can hold them.
[[nodiscard]] ViewParams step_camera(const StepStage& stage, const StageView& view, DeviceViewport viewport);

// ---- The steady observer ----
//
// The observer keeps its direction through the steps and its scale changes
// only where a factor scales: every step before S shares one observer and S
// and Canonical share another, so that between two neighbouring steps the
// frame stands still and what moves is the factor's doing.

// The steps of `projection` that share `step`'s observer, in order.
[[nodiscard]] std::vector<StageStep> steady_steps(StageStep step, Projection projection);

// The steady observer of `step`: a parallel camera from `view`'s direction
// fitted to every segment and label of every step of steady_steps(step,
// camera.projection), the frame's origin included: its window holds their
// box's outline as seen from that direction, with a margin, at zoom 1. A
// step the trace does not reach is left out of the fit; `step` itself
// throws as step_stage and step_camera throw.
[[nodiscard]] ViewParams steady_step_camera(StageStep step, const ViewParams& camera, const WireModel& model,
                                            const Trace& trace, const StageView& view, DeviceViewport viewport);

// The steady observers of every step at once, each step's stage formed
// once: entry k is step k's (in the order of StageStep), empty for a step
// of the other projection or one that cannot be drawn (as
// steady_step_camera would throw for it). The same observers as
// steady_step_camera gives one by one.
[[nodiscard]] std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(
    const ViewParams& camera, const WireModel& model, const Trace& trace, const StageView& view,
    DeviceViewport viewport);
// The same observers for the steps that share `step`'s (steady_steps) and
// no others: what a picture of `step` needs, its stages formed only.
[[nodiscard]] std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(
    StageStep step, const ViewParams& camera, const WireModel& model, const Trace& trace, const StageView& view,
    DeviceViewport viewport);
// The same, `stage` being step_stage's stage of `step`, formed already.
[[nodiscard]] std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(
    StageStep step, const StepStage& stage, const ViewParams& camera, const WireModel& model, const Trace& trace,
    const StageView& view, DeviceViewport viewport);

// An observer the fraction t of the way from `a` to `b`, two observers of
// one direction (the steady observers of neighbouring steps): their VRP,
// window and planes each moved that far. t = 0 gives `a`, t = 1 gives `b`.
[[nodiscard]] ViewParams between_observers(const ViewParams& a, const ViewParams& b, double t);

// Moving from one step to the next: every point of `a` moved the fraction
// t of the way to its point in `b` (the segments and labels of two steps
// before Canonical correspond one to one); empty when they do not
// correspond. t = 0 gives `a` and t = 1 gives `b` exactly.
[[nodiscard]] std::optional<StepStage> between_steps(const StepStage& a, const StepStage& b, double t);
// One observer for the whole move: fitted to both steps.
[[nodiscard]] ViewParams steps_camera(const StepStage& a, const StepStage& b, const StageView& view,
                                      DeviceViewport viewport);

// Each label's pixel through `camera`, in the order of `labels`; a label
// that falls outside the volume of `camera` is left out.
struct PlacedLabel {
    LabelKind kind;
    Pixel at;
};
[[nodiscard]] std::vector<PlacedLabel> place_labels(const ViewParams& camera, const std::vector<StageLabel>& labels,
                                                    std::int32_t client_height);

// What a stage picture is drawn on: each visible piece with its kind.
class StageTarget {
public:
    virtual ~StageTarget() = default;
    virtual void stage_line(SegmentKind kind, std::int32_t edge, Pixel from, Pixel to) = 0;
    virtual std::int32_t client_height() const = 0;
};

// Draws the segments through `camera` with render_scene, 50 segments to a
// model at a time.
// An observer, if given, is told each batch's redraw.
void draw_stage(const ViewParams& camera, const std::vector<StageSegment>& segments, StageTarget& target,
                DrawingObserver* observer = nullptr);

// One drawn piece of a stage picture, as draw_stage hands it on.
struct StageLine {
    SegmentKind kind;
    std::int32_t edge;
    Pixel from;
    Pixel to;
    friend bool operator==(const StageLine&, const StageLine&) = default;
};

// The pieces draw_stage draws, in order, on a picture `client_height` high.
[[nodiscard]] std::vector<StageLine> stage_lines(const ViewParams& camera, const std::vector<StageSegment>& segments,
                                                 std::int32_t client_height);

}  // namespace mirador
