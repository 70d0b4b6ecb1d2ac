// SPDX-License-Identifier: MIT
// The pipeline step by step: at every step the view volume's corners are the
// test's own product of the step's matrix (from the trace) and the corners
// in view reference coordinates, worked out here in extended precision and
// rounded once per coordinate, for perspective, orthographic and oblique
// parallel cameras; the perspective frustum's apex follows the eye, and the
// canonical step draws the canonical volume itself.
#include "viewing/stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <cstring>
#include <string>

#include "geometry/numeric.h"
#include "recording_surface.h"
#include "view_settings/fields.h"
#include "viewing/camera_geometry.h"

namespace mirador {
namespace {

// The extended format of the numeric model (the x87 type, or its portable
// twin where there is none), so that the test works it out as the code must.
using LD = Extended;

std::array<std::uint64_t, 3> bits(const Vec3& p)
{
    return {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y), std::bit_cast<std::uint64_t>(p.z)};
}

// m times (x, y, z, 1), each row summed left to right, rounded once.
Vec3 times(const Matrix4& m, const Vec3& p)
{
    const auto row = [&](int r) {
        return static_cast<double>(((LD(m[r][0]) * p.x + LD(m[r][1]) * p.y) + LD(m[r][2]) * p.z) + LD(m[r][3]));
    };
    return {row(0), row(1), row(2)};
}

// The volume's corners in view reference coordinates: the window's corners
// (u-min, v-min), (u-max, v-min), (u-max, v-max), (u-min, v-max) moved along
// their projectors to n = F (0 to 3) and n = B (4 to 7).
std::array<Vec3, 8> vrc_corners(const ViewParams& p)
{
    const auto [u0, u1, v0, v1] = p.window;
    const std::array<std::array<double, 2>, 4> window{{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
    const double cwx = static_cast<double>((LD(u0) + u1) / 2);
    const double cwy = static_cast<double>((LD(v0) + v1) / 2);
    const double dopx = static_cast<double>(LD(cwx) - p.prp.x);
    const double dopy = static_cast<double>(LD(cwy) - p.prp.y);
    const double dopz = static_cast<double>(LD(0) - p.prp.z);
    std::array<Vec3, 8> out;
    for (std::size_t i = 0; i < 8; ++i) {
        const double n = i < 4 ? p.planes.front : p.planes.back;
        const LD cu = window[i % 4][0];
        const LD cv = window[i % 4][1];
        if (p.projection == Projection::Perspective) {
            const LD k = (LD(n) - p.prp.z) / (LD(0) - p.prp.z);
            out[i] = {static_cast<double>(p.prp.x + (cu - p.prp.x) * k),
                      static_cast<double>(p.prp.y + (cv - p.prp.y) * k), n};
        } else {
            const LD k = LD(n) / dopz;
            out[i] = {static_cast<double>(cu + dopx * k), static_cast<double>(cv + dopy * k), n};
        }
    }
    return out;
}

// The world point of (u, v, n): R's columns times it, plus VRP.
Vec3 to_world(const Matrix4& r, const Vec3& vrp, const Vec3& q)
{
    const auto axis = [&](int k, double origin) {
        return static_cast<double>(((LD(r[0][k]) * q.x + LD(r[1][k]) * q.y) + LD(r[2][k]) * q.z) + origin);
    };
    return {axis(0, vrp.x), axis(1, vrp.y), axis(2, vrp.z)};
}

struct CameraCase {
    const char* name;
    ViewParams params;
};

std::vector<CameraCase> cameras()
{
    std::vector<CameraCase> out;
    ViewParams p = initial_field_params({0, 400, 0, 400});
    out.push_back({"house perspective", p});

    ViewParams off = p;
    off.vrp = {3.25, -1.5, 7};
    off.vpn = {0.3, 0.2, 1};
    off.prp = {2.5, 1.75, 31.3};
    off.window = {-12.5, 7.25, -3, 9.5};
    off.planes = {2.6, -17.1};
    out.push_back({"off-axis perspective", off});

    ViewParams ortho = p;
    ortho.projection = Projection::Parallel;
    ortho.vpn = {1, 1, 1};
    ortho.window = {-8, 8, -6, 6};
    ortho.prp = {0, 0, 10};
    ortho.planes = {5.5, -3.7};
    out.push_back({"orthographic parallel", ortho});

    ViewParams oblique = p;
    oblique.projection = Projection::Parallel;
    oblique.prp = {10, 25, 20};
    out.push_back({"oblique parallel", oblique});

    ViewParams far = p;
    far.vrp = {1e6, -2e5, 3e5};
    far.vpn = {-1, 0.5, 2};
    far.vup = {0, 0, 1};
    far.prp = {0.001, -0.002, 0.05};
    far.window = {-0.01, 0.02, -0.015, 0.005};
    far.planes = {0.02, -1e3};
    out.push_back({"large and small magnitudes", far});
    return out;
}

Trace traced(const ViewParams& p, const WireModel& model)
{
    testing::RecordingSurface surface(p.viewport.y_max);
    TraceRecorder recorder;
    redraw(p, model, surface, &recorder);
    return recorder.trace();
}

// The corners of the view volume as the step drew it: its twelve edges are
// near[i]-near[i+1], far[i]-far[i+1] and near[i]-far[i] for each i.
std::array<Vec3, 8> drawn_corners(const std::vector<StageSegment>& segments, SegmentKind kind)
{
    std::vector<StageSegment> box;
    for (const StageSegment& s : segments) {
        if (s.kind == kind) box.push_back(s);
    }
    EXPECT_EQ(box.size(), 12u);
    std::array<Vec3, 8> out{};
    if (box.size() != 12) return out;
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = box[3 * i].from;
        out[4 + i] = box[3 * i + 1].from;
        EXPECT_EQ(box[3 * i + 2].from, out[i]);
        EXPECT_EQ(box[3 * i + 2].to, out[4 + i]);
    }
    return out;
}

// The trace's product of the factors up to each step in view reference
// coordinates.
std::optional<MatrixStep> product_of(StageStep step)
{
    switch (step) {
    case StageStep::TranslatePrp: return MatrixStep::T1;
    case StageStep::Shear: return MatrixStep::ShearT1;
    case StageStep::TranslateWindow: return MatrixStep::T2ShearT1;
    case StageStep::Scale: return MatrixStep::ScaleT2ShearT1;
    default: return std::nullopt;
    }
}

TEST(StepStages, VolumeCornersAreTheStepsMatrixTimesTheCorners)
{
    WireModel house;
    load_house_model(house);
    for (const CameraCase& c : cameras()) {
        SCOPED_TRACE(c.name);
        const Trace trace = traced(c.params, house);
        ASSERT_FALSE(trace.fault);
        const std::array<Vec3, 8> vrc = vrc_corners(c.params);
        const Matrix4& r = *trace.find(MatrixStep::Rotation);
        for (int k = 0; k < kStageStepCount; ++k) {
            const auto step = static_cast<StageStep>(k);
            if (step == StageStep::Canonical) continue;
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            const StepStage stage = step_stage(step, c.params, house, trace);
            const std::array<Vec3, 8> drawn = drawn_corners(stage.segments, SegmentKind::ViewVolume);
            for (std::size_t i = 0; i < 8; ++i) {
                SCOPED_TRACE(i);
                Vec3 expected = vrc[i];
                if (step == StageStep::Camera || step == StageStep::TranslateVrp) {
                    expected = to_world(r, c.params.vrp, vrc[i]);
                    if (step == StageStep::TranslateVrp) expected = times(*trace.find(MatrixStep::TranslateVrp), expected);
                } else if (const auto product = product_of(step)) {
                    expected = times(*trace.find(*product), vrc[i]);
                }
                EXPECT_EQ(bits(drawn[i]), bits(expected));
            }
        }
    }
}

TEST(StepStages, PerspectiveApexAndTheCanonicalFrustumAtS)
{
    WireModel house;
    load_house_model(house);
    for (const CameraCase& c : cameras()) {
        if (c.params.projection != Projection::Perspective) continue;
        SCOPED_TRACE(c.name);
        const Trace trace = traced(c.params, house);
        for (const StageStep step : {StageStep::TranslatePrp, StageStep::Shear, StageStep::Scale}) {
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            const StepStage stage = step_stage(step, c.params, house, trace);
            // T(-PRP) moves the eye exactly to the origin; the products
            // after it carry it as their rounded entries do.
            const Vec3 apex = step == StageStep::TranslatePrp ? Vec3{0, 0, 0}
                                                              : times(*trace.find(*product_of(step)), c.params.prp);
            int projectors = 0;
            for (const StageSegment& s : stage.segments) {
                if (s.kind != SegmentKind::Projector) continue;
                ++projectors;
                EXPECT_EQ(bits(s.from), bits(apex));
            }
            EXPECT_EQ(projectors, 4);
        }
    }
    // A camera of powers of two: S puts the back face exactly on z = -1,
    // its corners on x, y = +-1, and the front face's on x, y = +-z-min.
    ViewParams p = initial_field_params({0, 400, 0, 400});
    p.vrp = {0, 0, 0};
    p.vpn = {0, 0, 1};
    p.prp = {0, 0, 16};
    p.window = {-8, 8, -8, 8};
    p.planes = {8, -16};
    const Trace trace = traced(p, house);
    const std::array<Vec3, 8> drawn =
        drawn_corners(step_stage(StageStep::Scale, p, house, trace).segments, SegmentKind::ViewVolume);
    const double x[] = {-1, 1, 1, -1};
    const double y[] = {-1, -1, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bits(drawn[4 + i]), bits(Vec3{x[i], y[i], -1}));
        const double z_min = -0.25;  // (F - PRP.z) / (PRP.z - B)
        EXPECT_EQ(bits(drawn[i]), bits(Vec3{x[i] * -z_min, y[i] * -z_min, z_min}));
    }
}

TEST(StepStages, CanonicalStepDrawsTheCanonicalParallelVolume)
{
    WireModel house;
    load_house_model(house);
    for (const CameraCase& c : cameras()) {
        SCOPED_TRACE(c.name);
        const Trace trace = traced(c.params, house);
        const StepStage stage = step_stage(StageStep::Canonical, c.params, house, trace);
        const std::array<Vec3, 8> drawn = drawn_corners(stage.segments, SegmentKind::CanonicalVolume);
        const std::array<Vec3, 8> canonical = canonical_view_volume();
        for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(bits(drawn[i]), bits(canonical[i]));
        // The model is the normalized stage's.
        std::vector<StageSegment> model;
        for (const StageSegment& s : stage.segments) {
            if (s.kind == SegmentKind::Model || s.kind == SegmentKind::ClippedAway) model.push_back(s);
        }
        std::vector<StageSegment> normalized;
        for (const StageSegment& s : normalized_stage(trace)) {
            if (s.kind == SegmentKind::Model || s.kind == SegmentKind::ClippedAway) normalized.push_back(s);
        }
        EXPECT_EQ(model, normalized);
    }
}

TEST(StepStages, EachProjectionListsItsFactorsInOrder)
{
    const auto keys = [](Projection p) {
        std::string out;
        for (const StageStep s : stage_steps(p)) out += std::string(stage_step_row(s).factor()) + ";";
        return out;
    };
    EXPECT_EQ(keys(Projection::Perspective), ";T(-VRP);R;T(-PRP);SH;S;Mpp;");
    EXPECT_EQ(keys(Projection::Parallel), ";T(-VRP);R;SH;T(-CW, -F);S;");
}

TEST(StepStages, LabelsNameTheCameraPartsWhereTheyAre)
{
    WireModel house;
    load_house_model(house);
    const ViewParams p = initial_field_params({0, 400, 0, 400});
    const Trace trace = traced(p, house);
    const StepStage world = step_stage(StageStep::Camera, p, house, trace);
    const CameraGeometry g = camera_geometry(p);
    const auto at = [&](LabelKind kind) {
        for (const StageLabel& l : world.labels) {
            if (l.kind == kind) return l.at;
        }
        ADD_FAILURE() << "no label " << static_cast<int>(kind);
        return Vec3{};
    };
    EXPECT_EQ(at(LabelKind::Vrp), p.vrp);
    EXPECT_EQ(at(LabelKind::Prp), g.prp);
    EXPECT_EQ(at(LabelKind::U), g.axis_ends[0]);
    EXPECT_EQ(at(LabelKind::N), g.axis_ends[2]);
    EXPECT_EQ(at(LabelKind::X), (Vec3{g.axis_length, 0, 0}));
    EXPECT_EQ(at(LabelKind::Window), g.window[3]);
    EXPECT_EQ(world.labels.size(), static_cast<std::size_t>(kLabelKindCount));
}

TEST(StepStages, AMoveBetweenTwoStepsEndsOnThemExactly)
{
    WireModel house;
    load_house_model(house);
    const ViewParams p = initial_field_params({0, 400, 0, 400});
    const Trace trace = traced(p, house);
    const StepStage shear = step_stage(StageStep::Shear, p, house, trace);
    const StepStage scale = step_stage(StageStep::Scale, p, house, trace);
    EXPECT_EQ(between_steps(shear, scale, 0)->segments, shear.segments);
    EXPECT_EQ(between_steps(shear, scale, 1)->segments, scale.segments);
    const StepStage half = *between_steps(shear, scale, 0.5);
    const Vec3 a = shear.segments[0].from;
    const Vec3 b = scale.segments[0].from;
    EXPECT_EQ(half.segments[0].from.x, a.x + 0.5 * (b.x - a.x));
    EXPECT_EQ(half.labels.size(), scale.labels.size());
    // The canonical step is drawn another way: no move into it.
    EXPECT_FALSE(between_steps(scale, step_stage(StageStep::Canonical, p, house, trace), 0.5));
}

TEST(StepStages, AStepTheRedrawDidNotReachCannotBeDrawn)
{
    WireModel house;
    load_house_model(house);
    ViewParams p = initial_field_params({0, 400, 0, 400});
    p.window.u_max = p.window.u_min;  // S divides by zero, after VO
    TraceRecorder recorder;
    testing::RecordingSurface surface(400);
    EXPECT_THROW(redraw(p, house, surface, &recorder), Failure);
    const Trace& trace = recorder.trace();
    EXPECT_NO_THROW((void)step_stage(StageStep::Rotate, p, house, trace));
    EXPECT_THROW((void)step_stage(StageStep::Shear, p, house, trace), Failure);
    EXPECT_THROW((void)step_stage(StageStep::Canonical, p, house, trace), Failure);
}

Vec3 label_at(const StepStage& stage, LabelKind kind)
{
    for (const StageLabel& l : stage.labels) {
        if (l.kind == kind) return l.at;
    }
    ADD_FAILURE() << "no label " << static_cast<int>(kind);
    return Vec3{};
}

// The fixed frame: every step draws the axes of its own coordinates from
// their origin, and each factor leaves the part it moves at that frame.
TEST(StepFrame, EachFactorLeavesItsPartOnTheFrame)
{
    WireModel house;
    load_house_model(house);
    const Vec3 origin{0, 0, 0};
    for (const CameraCase& c : cameras()) {
        SCOPED_TRACE(c.name);
        const Trace trace = traced(c.params, house);
        for (const StageStep step : stage_steps(c.params.projection)) {
            SCOPED_TRACE(std::string(stage_step_row(step).key));
            const StepStage stage = step_stage(step, c.params, house, trace);
            int axes = 0;
            for (const StageSegment& s : stage.segments) {
                if (s.kind != SegmentKind::AxisX && s.kind != SegmentKind::AxisY && s.kind != SegmentKind::AxisZ) {
                    continue;
                }
                ++axes;
                EXPECT_EQ(bits(s.from), bits(origin));
            }
            EXPECT_EQ(axes, 3);
            const double l = label_at(stage, LabelKind::X).x;
            EXPECT_EQ(bits(label_at(stage, LabelKind::X)), bits({l, 0, 0}));
            EXPECT_EQ(bits(label_at(stage, LabelKind::Y)), bits({0, l, 0}));
            EXPECT_EQ(bits(label_at(stage, LabelKind::Z)), bits({0, 0, l}));
            if (step == StageStep::TranslateVrp) {
                EXPECT_EQ(bits(label_at(stage, LabelKind::Vrp)), bits(origin));
            }
            if (step == StageStep::TranslatePrp) {
                EXPECT_EQ(bits(label_at(stage, LabelKind::Prp)), bits(origin));
            }
            if (step == StageStep::Rotate) {
                // u, v, n along x, y, z, as long as the frame's axes.
                EXPECT_EQ(bits(label_at(stage, LabelKind::U)), bits({l, 0, 0}));
                EXPECT_EQ(bits(label_at(stage, LabelKind::V)), bits({0, l, 0}));
                EXPECT_EQ(bits(label_at(stage, LabelKind::N)), bits({0, 0, l}));
            }
            // After SH the direction of projection runs along z (in
            // perspective from the eye at the origin, so the window's centre
            // lies on the z axis); after T(-CW, -F) the centre is on it too.
            // To the products' rounding.
            for (const StageSegment& s : stage.segments) {
                if (s.kind != SegmentKind::Projection) continue;
                const double depth = std::abs(s.to.z) + std::abs(s.from.z) + std::abs(c.params.prp.z);
                if (step == StageStep::Shear) {
                    EXPECT_LE(std::abs(s.to.x - s.from.x), 1e-12 * depth) << s.to.x;
                    EXPECT_LE(std::abs(s.to.y - s.from.y), 1e-12 * depth) << s.to.y;
                }
                if ((step == StageStep::Shear && c.params.projection == Projection::Perspective) ||
                    step == StageStep::TranslateWindow) {
                    EXPECT_LE(std::abs(s.to.x), 1e-12 * depth) << s.to.x;
                    EXPECT_LE(std::abs(s.to.y), 1e-12 * depth) << s.to.y;
                }
            }
        }
    }
}

bool identity(const Matrix4& m)
{
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            if (m[r][k] != (r == k ? 1.0 : 0.0)) return false;
        }
    }
    return true;
}

// Neighbouring steps through their steady observers: a factor that is not
// the identity changes the picture, and the frame stands still wherever
// the factor does not scale.
TEST(StepFrame, NeighbouringStepsDifferThroughTheSteadyObserver)
{
    WireModel house;
    load_house_model(house);
    const DeviceViewport viewport{0, 300, 0, 300};
    int compared = 0;
    for (const CameraCase& c : cameras()) {
        // Its T(-PRP) moves the house a billionth of the picture.
        if (std::string(c.name) == "large and small magnitudes") continue;
        SCOPED_TRACE(c.name);
        const Trace trace = traced(c.params, house);
        const std::vector<StageStep> steps = stage_steps(c.params.projection);
        // All at once, the same observers as one by one.
        const auto all = steady_step_cameras(c.params, house, trace, kStepStageView, viewport);
        for (int k = 0; k < kStageStepCount; ++k) {
            const auto step = static_cast<StageStep>(k);
            const bool of_projection = std::find(steps.begin(), steps.end(), step) != steps.end();
            ASSERT_EQ(all[std::size_t(k)].has_value(), of_projection) << k;
            if (of_projection) {
                EXPECT_EQ(*all[std::size_t(k)], steady_step_camera(step, c.params, house, trace, kStepStageView, viewport));
            }
        }
        // A step's own steady steps alone: their observers as all at once, no other.
        for (const StageStep step : steps) {
            const std::vector<StageStep> group = steady_steps(step, c.params.projection);
            const auto some = steady_step_cameras(step, c.params, house, trace, kStepStageView, viewport);
            // The same with the step's stage formed beforehand.
            EXPECT_EQ(steady_step_cameras(step, step_stage(step, c.params, house, trace), c.params, house, trace,
                                          kStepStageView, viewport),
                      some)
                << stage_step_row(step).key;
            for (int k = 0; k < kStageStepCount; ++k) {
                const bool in_group = std::find(group.begin(), group.end(), static_cast<StageStep>(k)) != group.end();
                EXPECT_EQ(some[std::size_t(k)], in_group ? all[std::size_t(k)] : std::nullopt)
                    << stage_step_row(step).key << " " << k;
            }
        }
        for (std::size_t i = 1; i < steps.size(); ++i) {
            SCOPED_TRACE(std::string(stage_step_row(steps[i]).key));
            const auto picture = [&](StageStep step, ViewParams& observer) {
                observer = steady_step_camera(step, c.params, house, trace, kStepStageView, viewport);
                return stage_lines(observer, step_stage(step, c.params, house, trace).segments, 300);
            };
            ViewParams before;
            ViewParams after;
            const std::vector<StageLine> a = picture(steps[i - 1], before);
            const std::vector<StageLine> b = picture(steps[i], after);
            const StageStepRow& row = stage_step_row(steps[i]);
            const bool moves = row.points == StagePoints::Normalized || !identity(*trace.find(*row.matrix));
            EXPECT_EQ(a != b, moves);
            compared += moves ? 1 : 0;
            const bool scales = steps[i] == StageStep::Scale;
            EXPECT_EQ(before == after, !scales);
        }
    }
    // Only the centred orthographic camera's SH is the identity.
    EXPECT_EQ(compared, 6 + 6 + 4 + 5);
}

// From S's observer back to the one before it: the move's ends are the two
// observers exactly, and its middle halfway in VRP, window and planes.
TEST(StepFrame, AMoveBetweenObserversEndsOnThemExactly)
{
    WireModel house;
    load_house_model(house);
    const ViewParams p = initial_field_params({0, 400, 0, 400});
    const Trace trace = traced(p, house);
    const DeviceViewport viewport{0, 300, 0, 300};
    const ViewParams a = steady_step_camera(StageStep::Shear, p, house, trace, kStepStageView, viewport);
    const ViewParams b = steady_step_camera(StageStep::Scale, p, house, trace, kStepStageView, viewport);
    ASSERT_NE(a, b);
    EXPECT_EQ(between_observers(a, b, 0), a);
    EXPECT_EQ(between_observers(a, b, 1), b);
    const ViewParams half = between_observers(a, b, 0.5);
    EXPECT_EQ(half.vpn, b.vpn);
    EXPECT_EQ(half.vrp.x, a.vrp.x + 0.5 * (b.vrp.x - a.vrp.x));
    EXPECT_EQ(half.window.u_max, a.window.u_max + 0.5 * (b.window.u_max - a.window.u_max));
    EXPECT_EQ(half.planes.front, a.planes.front + 0.5 * (b.planes.front - a.planes.front));
    EXPECT_EQ(steady_steps(StageStep::Canonical, Projection::Perspective),
              (std::vector<StageStep>{StageStep::Scale, StageStep::Canonical}));
    EXPECT_EQ(steady_steps(StageStep::Camera, Projection::Parallel).size(), 5u);
}

// In the picture: the VRP at translate-vrp and the eye at translate-prp
// stand on the pixel where the frame's axes start.
TEST(StepFrame, ThePartAtTheOriginIsDrawnAtTheFramesOrigin)
{
    WireModel house;
    load_house_model(house);
    const ViewParams p = initial_field_params({0, 400, 0, 400});
    const Trace trace = traced(p, house);
    const DeviceViewport viewport{0, 300, 0, 300};
    for (const auto& [step, kind] : {std::pair{StageStep::TranslateVrp, LabelKind::Vrp},
                                     std::pair{StageStep::TranslatePrp, LabelKind::Prp}}) {
        const StepStage stage = step_stage(step, p, house, trace);
        const ViewParams observer = steady_step_camera(step, p, house, trace, kStepStageView, viewport);
        Pixel frame{-1, -1};
        for (const StageLine& l : stage_lines(observer, stage.segments, 300)) {
            if (l.kind == SegmentKind::AxisX) frame = l.from;
        }
        Pixel part{-2, -2};
        for (const PlacedLabel& l : place_labels(observer, stage.labels, 300)) {
            if (l.kind == kind) part = l.at;
        }
        EXPECT_EQ(part, frame) << stage_step_row(step).key;
    }
}

}  // namespace
}  // namespace mirador
