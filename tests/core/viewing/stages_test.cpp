// SPDX-License-Identifier: MIT
// The stage pictures: the model split where the clipper cut it, the camera's
// parts, and every segment drawn however many there are.
#include "viewing/stages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_surface.h"
#include "view_settings/fields.h"

namespace mirador {
namespace {

// Checks the pictures built from one recorded redraw. narrow_house draws the house through a
// recorder and hands back camera, model and trace together, since the stage functions must be
// given the same inputs the trace came from. of_edge then picks one edge's pieces out of a
// picture, so that their kinds and ends can be held against the clipper's outcome in the trace.
// The batch test needs no trace: it feeds made-up segments to draw_stage and records the kinds
// that arrive.
struct HouseRun {
    ViewParams params;
    WireModel model;
    Trace trace;
};

// The house through the narrow window: edge 1-2 leaves by the right, edge
// 2-3 is rejected.
HouseRun narrow_house()
{
    HouseRun r;
    load_house_model(r.model);
    r.params = initial_field_params({0, 400, 0, 400});
    r.params.window.u_min = -10;
    r.params.window.u_max = 10;
    testing::RecordingSurface surface(400);
    TraceRecorder recorder;
    redraw(r.params, r.model, surface, &recorder);
    r.trace = recorder.trace();
    return r;
}

// Edge numbers start at 1, while the trace's edges are indexed from 0. copy_if keeps the picture's
// order, so index 0 is the piece nearest the edge's first vertex.
std::vector<StageSegment> of_edge(const std::vector<StageSegment>& all, int edge)
{
    std::vector<StageSegment> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const StageSegment& s) { return s.edge == edge; });
    return out;
}

TEST(WorldStage, SplitsEdgesWhereTheyWereClipped)
{
    const HouseRun r = narrow_house();
    const auto world = world_stage(r.params, r.model, r.trace);

    const auto edge1 = of_edge(world, 1);  // 1-2: kept, then removed from t-leave on
    ASSERT_EQ(edge1.size(), 2u);
    EXPECT_EQ(edge1[0].kind, SegmentKind::Model);
    EXPECT_EQ(edge1[1].kind, SegmentKind::ClippedAway);
    const Vec3 v1{r.model.vertices[0].x, r.model.vertices[0].y, r.model.vertices[0].z};
    const Vec3 v2{r.model.vertices[1].x, r.model.vertices[1].y, r.model.vertices[1].z};
    EXPECT_EQ(edge1[0].from, v1);
    EXPECT_EQ(edge1[1].to, v2);
    EXPECT_EQ(edge1[0].to, edge1[1].from);
    // Entry 0 of the trace is edge 1. The expected cut is worked out in long double and rounded to
    // double once at the end; rounding after each operation could differ in the last bit and fail
    // the exact comparison.
    const double t = r.trace.edges[0].outcome.clip.t_leave;
    ASSERT_LT(t, 1.0);
    EXPECT_EQ(edge1[0].to.x, static_cast<double>(t * (static_cast<long double>(v2.x) - v1.x) + v1.x));

    const auto edge2 = of_edge(world, 2);  // 2-3: rejected, all of it removed
    ASSERT_EQ(edge2.size(), 1u);
    EXPECT_EQ(edge2[0].kind, SegmentKind::ClippedAway);

    const auto count = [&](SegmentKind k) { return std::count_if(world.begin(), world.end(), [&](auto& s) { return s.kind == k; }); };
    EXPECT_EQ(count(SegmentKind::AxisU) + count(SegmentKind::AxisV) + count(SegmentKind::AxisN), 3);
    EXPECT_EQ(count(SegmentKind::Window), 4);
    EXPECT_EQ(count(SegmentKind::Projector), 4);
    EXPECT_EQ(count(SegmentKind::ViewVolume), 12);
}

TEST(NormalizedStage, KeptPiecesAreTheClippedEndsDividedByW)
{
    const HouseRun r = narrow_house();
    const auto normalized = normalized_stage(r.trace);
    const auto edge1 = of_edge(normalized, 1);
    ASSERT_GE(edge1.size(), 1u);
    // Edge 1-2 is cut but not rejected, so the optional holds a segment; its p1 is the cut end on
    // the right plane, still with its w.
    const Segment& visible = *r.trace.edges[0].outcome.visible;
    const auto kept = std::find_if(edge1.begin(), edge1.end(), [](auto& s) { return s.kind == SegmentKind::Model; });
    ASSERT_NE(kept, edge1.end());
    // x / w in extended precision, rounded once.
    EXPECT_EQ(kept->to.x, static_cast<double>(static_cast<long double>(visible.p1.x) / visible.p1.w));
    EXPECT_EQ(kept->to.y, static_cast<double>(static_cast<long double>(visible.p1.y) / visible.p1.w));
    EXPECT_EQ(std::count_if(normalized.begin(), normalized.end(),
                            [](auto& s) { return s.kind == SegmentKind::CanonicalVolume; }),
              12);
}

class CountingTarget : public StageTarget {
public:
    void stage_line(SegmentKind kind, std::int32_t, Pixel, Pixel) override { kinds.push_back(kind); }
    std::int32_t client_height() const override { return 300; }
    std::vector<SegmentKind> kinds;
};

TEST(DrawStage, DrawsEverySegmentInBatches)
{
    // 120 short segments inside the observer's view: three batches.
    std::vector<StageSegment> segments;
    for (int i = 0; i < 120; ++i) {
        // The kinds alternate, Model for even i and Window for odd, so one segment lost or
        // repeated at a batch's edge would shift the kinds of those after it.
        segments.push_back({{double(i), 0, 0}, {double(i), 1, 0}, i % 2 ? SegmentKind::Window : SegmentKind::Model, i});
    }
    const ViewParams camera = stage_camera(segments, {0, 0, 1}, {0, 300, 0, 300}, false);
    CountingTarget target;
    draw_stage(camera, segments, target);
    // The count is asserted first because the loop indexes kinds up to 119.
    ASSERT_EQ(target.kinds.size(), 120u);
    for (std::size_t i = 0; i < 120; ++i) EXPECT_EQ(target.kinds[i], segments[i].kind);
}

}  // namespace
}  // namespace mirador
