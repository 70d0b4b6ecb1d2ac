// SPDX-License-Identifier: MIT
// Drawing through a recording surface: the house from the start-up camera,
// the viewport mapping and the edges that must draw nothing.
#include "viewing/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/viewer_state.h"
#include "fault_expect.h"
#include "geometry/numeric.h"
#include "house_table.h"
#include "recording_surface.h"
#include "view_settings/fields.h"
#include "viewing/trace.h"

namespace mirador {
namespace {

using testing::RecordingSurface;
using Call = RecordingSurface::Call;

// The camera of the first drawing: the start-up parameters with the control
// panel's initial texts read over them (PRP z is then 28.28).
ViewParams house_camera() { return initial_field_params({0, 400, 0, 400}); }

WireModel house()
{
    WireModel m;
    load_house_model(m);
    return m;
}

template <std::size_t N>
std::vector<Call> calls_for(const testing::HouseLine (&lines)[N])
{
    std::vector<Call> calls;
    for (const testing::HouseLine& l : lines) {
        calls.push_back({Call::MoveTo, {l.x0, l.y0}});
        calls.push_back({Call::LineTo, {l.x1, l.y1}});
    }
    return calls;
}

std::vector<Call> draw(const ViewParams& params, const WireModel& model, int client_height = 400)
{
    RecordingSurface surface(client_height);
    redraw(params, model, surface);
    return surface.calls();
}

TEST(HouseTable, Perspective)
{
    EXPECT_EQ(draw(house_camera(), house()), calls_for(testing::kHousePerspective));
}

TEST(HouseTable, Parallel)
{
    ViewParams p = house_camera();
    p.projection = Projection::Parallel;
    EXPECT_EQ(draw(p, house()), calls_for(testing::kHouseParallel));
}

TEST(HouseTable, NarrowWindowClipsAtTheRightEdge)
{
    ViewParams p = house_camera();
    p.window.u_min = -10;
    p.window.u_max = 10;
    EXPECT_EQ(draw(p, house()), calls_for(testing::kHouseNarrowWindow));
}

TEST(Redraw, LeavesModelAndParametersUnchanged)
{
    const ViewParams p = house_camera();
    const WireModel m = house();
    ViewParams p2 = p;
    WireModel m2 = m;
    for (int i = 0; i < 3; ++i) draw(p2, m2);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(m2, m);
}

TEST(Redraw, RowsFollowTheClientHeightNotTheViewport)
{
    const auto at400 = draw(house_camera(), house(), 400);
    const auto at430 = draw(house_camera(), house(), 430);
    ASSERT_EQ(at400.size(), at430.size());
    for (std::size_t i = 0; i < at400.size(); ++i) {
        EXPECT_EQ(at430[i].at.x, at400[i].at.x);
        EXPECT_EQ(at430[i].at.y, at400[i].at.y + 30);
    }
}

// A model whose vertices already lie in the canonical volume when the camera
// is the identity: parallel projection with the window -1..1, F 0, B -1 and
// the view plane at z = 0.
ViewParams identity_camera()
{
    ViewParams p;
    p.projection = Projection::Parallel;
    p.vpn = {0, 0, 1};
    p.vup = {0, 1, 0};
    p.prp = {0, 0, 1};
    p.window = {-1, 1, -1, 1};
    p.planes = {0, -1};
    p.viewport = {0, 400, 0, 400};
    return p;
}

WireModel model_of(std::vector<Vec4> vertices, std::vector<Edge> edges)
{
    WireModel m;
    m.vertex_count = static_cast<int>(vertices.size());
    m.edge_count = static_cast<int>(edges.size());
    std::copy(vertices.begin(), vertices.end(), m.vertices.begin());
    std::copy(edges.begin(), edges.end(), m.edges.begin());
    return m;
}

// Redraws of cameras one after another, each changed in one parameter from
// the one before (and back), draw what the same camera draws when its steps
// are followed by an observer, every matrix formed afresh; so does a camera
// after one that faults.
TEST(Redraw, ASequenceOfCamerasDrawsAsEachCameraAlone)
{
    using Change = void (*)(ViewParams&);
    const Change changes[] = {
        [](ViewParams&) {},
        [](ViewParams& p) { p.vrp.x += 1; },
        [](ViewParams& p) { p.prp.z = 20; },
        [](ViewParams& p) { p.prp.x = 3; },
        [](ViewParams& p) { p.window.u_max = 10; },
        [](ViewParams& p) { p.window.v_min = -12; },
        [](ViewParams& p) { p.planes.front = -5; },
        [](ViewParams& p) { p.planes.back = -20; },
        [](ViewParams& p) { p.projection = Projection::Parallel; },
        [](ViewParams& p) { p.vup = {0.25, 1, 0}; },
        [](ViewParams& p) { p.vpn = {1, 0.5, 1}; },
        [](ViewParams& p) { p.prp.z = 0; },  // on the view plane: the shear divides by zero
        [](ViewParams& p) { p.vpn = {0, 0, 0}; },  // no normal: the rotation faults
        [](ViewParams&) {},
    };
    int faults = 0;
    std::vector<Call> previous;
    bool previous_fault = false;
    for (const Change& change : changes) {
        ViewParams p = house_camera();
        change(p);
        RecordingSurface plain(400), followed(400);
        TraceRecorder recorder;
        bool plain_fault = false, followed_fault = false;
        try {
            redraw(p, house(), plain);
        } catch (const Failure&) {
            plain_fault = true;
        }
        try {
            redraw(p, house(), followed, &recorder);
        } catch (const Failure&) {
            followed_fault = true;
        }
        EXPECT_EQ(plain_fault, followed_fault) << &change - changes;
        EXPECT_EQ(plain.calls(), followed.calls()) << &change - changes;
        if (!plain_fault) {
            EXPECT_FALSE(plain.calls().empty()) << &change - changes;
            // Each change shows in the drawing.
            if (&change != changes && !previous_fault) {
                EXPECT_NE(plain.calls(), previous) << &change - changes;
            }
        }
        previous = plain.calls();
        previous_fault = plain_fault;
        faults += plain_fault;
    }
    EXPECT_EQ(faults, 2);
}

TEST(Redraw, IdentityCameraMapsTheCanonicalSquareOntoTheViewport)
{
    const WireModel m = model_of({{-1, 1, -0.5, 1}, {1, -1, -0.5, 1}, {0, 0, -0.5, 1}},
                                 {{1, 2}, {3, 3}});
    const std::vector<Call> expected = {
        {Call::MoveTo, {0, 0}}, {Call::LineTo, {400, 400}},
        // From equal to To: a move and a line to the same pixel.
        {Call::MoveTo, {200, 200}}, {Call::LineTo, {200, 200}},
    };
    EXPECT_EQ(draw(identity_camera(), m), expected);
}

TEST(Redraw, EachRedrawMapsOntoItsOwnViewport)
{
    // The corners (-1, 1) and (1, -1) land on (x_min, y_max) and (x_max,
    // y_min), rows flipped against the client height 400; a viewport again
    // after another maps as it did the first time.
    const WireModel m = model_of({{-1, 1, -0.5, 1}, {1, -1, -0.5, 1}}, {{1, 2}});
    const DeviceViewport viewports[] = {
        {0, 400, 0, 400}, {0, 200, 0, 100}, {0, 400, 0, 400}, {10, 30, 5, 25}, {10, 30, 5, 26}, {0, 200, 0, 100},
    };
    for (const DeviceViewport& v : viewports) {
        ViewParams p = identity_camera();
        p.viewport = v;
        const std::vector<Call> expected = {{Call::MoveTo, {v.x_min, 400 - v.y_max}},
                                            {Call::LineTo, {v.x_max, 400 - v.y_min}}};
        EXPECT_EQ(draw(p, m), expected) << v.x_min << " " << v.x_max << " " << v.y_min << " " << v.y_max;
    }
}

TEST(Redraw, EdgesOutsideTheVolumeOrTheModelDrawNothing)
{
    WireModel m = model_of({{-1, 1, -0.5, 1}, {1, -1, -0.5, 1}, {5, 5, -0.5, 1}, {6, 5, -0.5, 1}},
                           {{3, 4}, {0, 1}, {1, 5}, {1, 2}, {200, 1}});
    const std::vector<Call> expected = {{Call::MoveTo, {0, 0}}, {Call::LineTo, {400, 400}}};
    EXPECT_EQ(draw(identity_camera(), m), expected);

    m.edge_count = 0;
    EXPECT_TRUE(draw(identity_camera(), m).empty());
    m.edge_count = -3;
    EXPECT_TRUE(draw(identity_camera(), m).empty());
}

TEST(Redraw, ACountBeyondTheCapacityReadsOnlyTheCapacity)
{
    WireModel m = model_of({{-1, 1, -0.5, 1}, {1, -1, -0.5, 1}}, {{1, 2}});
    m.vertex_count = 1000;
    m.edge_count = 1000;  // edges 2 to 100 are {0, 0} and skipped
    const std::vector<Call> expected = {{Call::MoveTo, {0, 0}}, {Call::LineTo, {400, 400}}};
    EXPECT_EQ(draw(identity_camera(), m), expected);
}

TEST(ViewportMatrix, RowsAndCorners)
{
    const Matrix4 v = viewport_matrix({0, 400, 0, 400});
    Matrix4 expected;
    expected[0] = {200, 0, 0, 200};
    expected[1] = {0, 200, 0, 200};
    expected[2] = {0, 0, 0, 0};
    expected[3] = {0, 0, 0, 1};
    EXPECT_EQ(v, expected);

    RecordingSurface surface(400);
    struct Case {
        Vec4 point;
        Pixel pixel;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {200, 200}},
        {{-1, 1, 0, 1}, {0, 0}},
        {{1, -1, 0, 1}, {400, 400}},
        {{2, -2, 0, 2}, {400, 400}},
        // Quotients of 200.5 and 201.5 round to the even neighbour.
        {{0.0025, 0.0025, 0, 1}, {200, 200}},
        {{0.0075, 0.0075, 0, 1}, {202, 198}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_device_point(v, c.point, surface), c.pixel)
            << c.point.x << " " << c.point.y << " " << c.point.w;
    }
}

TEST(ToDevicePoint, QuotientGoesStraightToTheInteger)
{
    // X' = 200.5 + 2^-44 and W' = 1 + 2^-52: the quotient lies about 0.43 ulp
    // above 200.5. Rounded to double first it would be 200.5 exactly and go to
    // the even 200; straight from extended precision it goes to 201.
    Matrix4 v = identity_matrix();
    v[2][2] = 0;
    const RecordingSurface surface(0);
    EXPECT_EQ(to_device_point(v, {200.5 + 0x1p-44, 0, 0, 1 + 0x1p-52}, surface).x, 201);
    EXPECT_EQ(to_device_point(v, {200.5, 0, 0, 1}, surface).x, 200);
    EXPECT_EQ(to_device_point(v, {201.5, 0, 0, 1}, surface).x, 202);
    EXPECT_EQ(to_device_point(v, {-200.5, 0, 0, 1}, surface).x, -200);
}

// Quotients a few units of the last place from halfway between two
// integers, and at it, as X'/W' of the plain viewport: each pixel is the
// extended quotient's nearest integer.
TEST(ToDevicePoint, QuotientsNearHalvesAsTheExtendedSteps)
{
    Matrix4 v = identity_matrix();
    v[2][2] = 0;
    const RecordingSurface surface(0);
    std::mt19937_64 rng(0x9e3779b97f4a7c15);
    for (int i = 0; i < 20000; ++i) {
        const double w = std::ldexp(1 + static_cast<double>(rng() % 1000000) / 1000000, static_cast<int>(rng() % 9) - 4);
        const double half = static_cast<double>(static_cast<std::int64_t>(rng() % 4000) - 2000) + 0.5;
        double x = half * w;
        for (std::uint64_t steps = rng() % 7; steps > 0; --steps) {
            x = std::nextafter(x, (rng() & 1) != 0 ? INFINITY : -INFINITY);
        }
        const std::int32_t expected = round_to_int32(divide(x, w));
        ASSERT_EQ(to_device_point(v, {x, 0, 0, w}, surface).x, expected) << std::hexfloat << x << " / " << w;
        ASSERT_EQ(to_device_point(v, {-x, 0, 0, w}, surface).x, -expected) << std::hexfloat << -x << " / " << w;
    }
}

TEST(ToDevicePoint, SumsInExtendedPrecision)
{
    // On the 400 x 400 viewport X' = 200 x + 200 w: for x = -0x1.f999999999999p-1
    // and w = 1 it is 2.50000000000001332 in extended precision, which goes to
    // 3; a product rounded to double first would make it 2.5, and then the
    // even 2. The same for Y' (its row flipped against 400).
    const Matrix4 v = viewport_matrix({0, 400, 0, 400});
    const RecordingSurface surface(400);
    const double x = -0x1.f999999999999p-1;
    EXPECT_EQ(to_device_point(v, {x, 0, 0, 1}, surface), (Pixel{3, 200}));
    EXPECT_EQ(to_device_point(v, {0, x, 0, 1}, surface), (Pixel{200, 397}));
    EXPECT_EQ(to_device_point(v, {x, 0, -0.5, 1}, surface).x, 3);
}

TEST(ToDevicePoint, Faults)
{
    using testing::raises;
    const Matrix4 v = viewport_matrix({0, 400, 0, 400});
    const RecordingSurface surface(400);
    struct Case {
        const char* name;
        Vec4 point;
        FaultKind kind;
    };
    const Case cases[] = {
        // X' = 200 x + 200 w.
        {"w = 0 and X' = 0", {0, 0, 0, 0}, FaultKind::InvalidOperation},
        {"w = 0 and X' != 0", {1, 0, 0, 0}, FaultKind::DivisionByZero},
        {"X' beyond the double range", {1e307, 0, 0, 1}, FaultKind::Overflow},
        {"a column beyond 32 bits", {1e10, 0, 0, 1}, FaultKind::InvalidOperation},
        // 0 * infinity, beside a factor of the viewport's that is zero.
        {"a coordinate at infinity", {0, std::numeric_limits<double>::infinity(), 0, 1},
         FaultKind::InvalidOperation},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(raises(c.kind, [&] { (void)to_device_point(v, c.point, surface); })) << c.name;
    }
}

// A client height that grows by one at every reading.
class GrowingHeight : public RecordingSurface {
public:
    GrowingHeight() : RecordingSurface(400) {}
    std::int32_t client_height() const override { return 400 + readings_++; }

private:
    mutable std::int32_t readings_ = 0;
};

TEST(Redraw, EveryEndIsFlippedAsItIsConverted)
{
    // Vertices shared by several edges, an edge drawn twice and an end
    // clipped at x = w: each end's row comes from the height read for it.
    const WireModel m = model_of({{-0.5, -0.5, -0.5, 1}, {0.5, -0.5, -0.5, 1}, {0.5, 0.5, -0.5, 1}, {2, 0.5, -0.5, 1}},
                                 {{1, 2}, {2, 3}, {3, 1}, {3, 4}, {1, 2}});
    GrowingHeight surface;
    redraw(identity_camera(), m, surface);
    const std::vector<Call> expected = {
        {Call::MoveTo, {100, 400 - 100}}, {Call::LineTo, {300, 401 - 100}},  // 1-2
        {Call::MoveTo, {300, 402 - 100}}, {Call::LineTo, {300, 403 - 300}},  // 2-3
        {Call::MoveTo, {300, 404 - 300}}, {Call::LineTo, {100, 405 - 100}},  // 3-1
        {Call::MoveTo, {300, 406 - 300}}, {Call::LineTo, {400, 407 - 300}},  // 3 to x = w
        {Call::MoveTo, {100, 408 - 100}}, {Call::LineTo, {300, 409 - 100}},  // 1-2 again
    };
    EXPECT_EQ(surface.calls(), expected);
}

TEST(Redraw, AFaultKeepsTheLinesDrawnBeforeIt)
{
    // The second edge ends at a vertex with w = 0 after clipping: the point
    // (0, 0, 0, 0), the apex of the volume.
    WireModel m = model_of({{-1, 1, -0.5, 1}, {1, -1, -0.5, 1}, {0, 0, 0, 0}}, {{1, 2}, {3, 3}, {1, 2}});
    RecordingSurface surface(400);
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation,
                                [&] { redraw(identity_camera(), m, surface); }));
    const std::vector<Call> expected = {{Call::MoveTo, {0, 0}}, {Call::LineTo, {400, 400}}};
    EXPECT_EQ(surface.calls(), expected);
}

}  // namespace
}  // namespace mirador
