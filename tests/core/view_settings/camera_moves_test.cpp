// SPDX-License-Identifier: MIT
// Orbit, pan and zoom: moves by nothing return the camera bit for bit, exact
// turns and slides come back exactly, the elevation stops short of VUP, no
// orbit of a camera that draws makes one that faults, and the numbers are
// the same bits in every build.
#include "view_settings/camera_moves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "camera_bits.h"
#include "diagnosis/diagnosis.h"
#include "fault_expect.h"
#include "geometry/numeric.h"
#include "recording_surface.h"
#include "view_settings/fit.h"
#include "viewing/drawing.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

using testing::bits;
using testing::same_bits;

constexpr DeviceViewport kViewport{0, 400, 0, 400};

ViewParams startup() { return startup_view_params(kViewport); }

BoundingBox house_box() { return compute_bounding_box(testing::house_model()); }

// The cube of side 20 about the origin, fitted: VRP (0, 0, 11), VPN z.
ViewParams cube_fit() { return fit_view_to_model(compute_bounding_box(testing::cube_model()), kViewport); }

// A camera with a -0 among its numbers, which a move by nothing must keep.
ViewParams with_negative_zeros()
{
    ViewParams p = startup();
    p.vrp.y = -0.0;
    p.vup.x = -0.0;
    p.window.u_min = -0.0;
    return p;
}

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 unit(Vec3 a) { const double l = length(a); return {a.x / l, a.y / l, a.z / l}; }

// The sine of the camera's elevation: how far its VPN leans towards VUP.
double elevation_sine(const ViewParams& p) { return dot(unit(p.vpn), unit(p.vup)); }

TEST(CameraMoves, MovesByNothingKeepEveryBit)
{
    const BoundingBox box = house_box();
    for (const ViewParams& p : {startup(), cube_fit(), with_negative_zeros()}) {
        EXPECT_TRUE(same_bits(orbit(p, box, 0, 0), p));
        EXPECT_TRUE(same_bits(orbit(p, box, -0.0, 0), p));
        EXPECT_TRUE(same_bits(orbit(p, box, 360, 0), p));    // a whole turn round
        EXPECT_TRUE(same_bits(orbit(p, box, -1080, 0), p));
        EXPECT_TRUE(same_bits(pan(p, 0, 0), p));
        EXPECT_TRUE(same_bits(pan(p, -0.0, -0.0), p));
        EXPECT_TRUE(same_bits(zoom(p, 1), p));
    }
}

// The cube's fit turned by quarter turns: every number exact, and the turns
// undo one another exactly.
TEST(CameraMoves, QuarterTurnsAreExact)
{
    const BoundingBox box = compute_bounding_box(testing::cube_model());
    const ViewParams p = cube_fit();
    const ViewParams right = orbit(p, box, 90, 0);
    EXPECT_EQ(right.vpn, (Vec3{1, 0, 0}));
    EXPECT_EQ(right.vrp, (Vec3{11, 0, 0}));  // towards +u, which was +x
    EXPECT_EQ(right.vup, p.vup);
    EXPECT_TRUE(same_bits(orbit(right, box, -90, 0), p));
    ViewParams round = p;
    for (int i = 0; i < 4; ++i) round = orbit(round, box, 90, 0);
    EXPECT_TRUE(same_bits(round, p));
    const ViewParams back = orbit(p, box, 180, 0);
    EXPECT_EQ(back.vpn, (Vec3{0, 0, -1}));
    EXPECT_EQ(back.vrp, (Vec3{0, 0, -11}));
}

TEST(CameraMoves, OrbitTurnsAboutTheBoxCentreRigidly)
{
    const BoundingBox box = house_box();
    const Vec3 centre{8, 8, 42};
    const ViewParams p = startup();
    for (const auto& [azimuth, elevation] : {std::pair{30.0, 20.0}, {-75.0, -40.0}, {400.0, 3.0}}) {
        const ViewParams q = orbit(p, box, azimuth, elevation);
        const std::string at = std::to_string(azimuth) + " " + std::to_string(elevation);
        // VRP on its sphere, the view plane at its distance from the centre.
        EXPECT_NEAR(length(minus(q.vrp, centre)), length(minus(p.vrp, centre)), 1e-12) << at;
        EXPECT_NEAR(dot(minus(q.vrp, centre), unit(q.vpn)), dot(minus(p.vrp, centre), unit(p.vpn)), 1e-12)
            << at;
        EXPECT_NEAR(length(q.vpn), length(p.vpn), 1e-15) << at;
        // What lies in the view's own coordinates stays.
        EXPECT_EQ(q.vup, p.vup);
        EXPECT_EQ(q.prp, p.prp);
        EXPECT_EQ(q.window, p.window);
        EXPECT_EQ(q.planes, p.planes);
        EXPECT_EQ(q.projection, p.projection);
        // The opposite orbit turns it back, to the rounding of the turns.
        const ViewParams back = orbit(q, box, -azimuth, -elevation);
        EXPECT_NEAR(length(minus(back.vrp, p.vrp)), 0, 1e-12) << at;
        EXPECT_NEAR(length(minus(back.vpn, p.vpn)), 0, 1e-15) << at;
        // Elevation lifts VPN towards VUP by its angle.
        const double lean = std::asin(elevation_sine(p)) * 180 / M_PI;
        EXPECT_NEAR(std::asin(elevation_sine(q)) * 180 / M_PI, lean + elevation, 1e-9) << at;
    }
    // Positive azimuth carries the viewer towards +u, positive elevation up.
    const Matrix4 r = rotation_matrix(p.vpn, p.vup);
    const Vec3 u{r[0][0], r[0][1], r[0][2]};
    EXPECT_GT(dot(minus(orbit(p, box, 10, 0).vrp, p.vrp), u), 0);
    EXPECT_GT(orbit(p, box, 0, 10).vrp.y, p.vrp.y);
    EXPECT_LT(orbit(p, box, 0, -10).vrp.y, p.vrp.y);
}

TEST(CameraMoves, ElevationStopsShortOfVup)
{
    const BoundingBox box = house_box();
    const double limit = std::sin(kOrbitElevationLimitDegrees * M_PI / 180);
    const ViewParams p = startup();
    for (double elevation : {89.0, 90.0, 135.0, 200.0, 1e6, std::numeric_limits<double>::max()}) {
        EXPECT_NEAR(elevation_sine(orbit(p, box, 0, elevation)), limit, 1e-15) << elevation;
        EXPECT_NEAR(elevation_sine(orbit(p, box, 25, -elevation)), -limit, 1e-15) << elevation;
    }
    // Step by step the same: one drag after another stops at the limit.
    ViewParams q = p;
    for (int i = 0; i < 30; ++i) q = orbit(q, box, 0, 7);
    EXPECT_NEAR(elevation_sine(q), limit, 1e-15);
    EXPECT_TRUE(same_bits(orbit(q, box, 0, 7), q));  // at the limit: no further
    EXPECT_LT(elevation_sine(orbit(q, box, 0, -7)), elevation_sine(q));

    // A camera typed beyond the limit is only let back towards it.
    ViewParams steep = p;
    steep.vpn = {0, 1, 1e-3};
    EXPECT_TRUE(same_bits(orbit(steep, box, 0, 5), steep));
    EXPECT_LT(elevation_sine(orbit(steep, box, 0, -5)), elevation_sine(steep));
    const ViewParams steep_round = orbit(steep, box, 40, 3);  // only the azimuth
    EXPECT_NEAR(elevation_sine(steep_round), elevation_sine(steep), 1e-15);
}

// Generated cameras that draw, orbited by generated angles, large ones and
// ones towards the pole among them: every result draws the house without a
// fault, and keeps within the limit unless it started beyond it.
TEST(CameraMoves, NoOrbitMakesACameraThatFaults)
{
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> unit_range(-1, 1);
    std::uniform_real_distribution<double> angle(-400, 400);
    const WireModel house = testing::house_model();
    const BoundingBox box = compute_bounding_box(house);
    const double limit = std::sin(kOrbitElevationLimitDegrees * M_PI / 180) + 1e-12;
    int drawn = 0;
    for (int i = 0; i < 3000; ++i) {
        ViewParams p = startup();
        p.vpn = {unit_range(random), unit_range(random), unit_range(random)};
        p.vup = {unit_range(random), unit_range(random), unit_range(random)};
        if (i % 3 == 0) {
            // Close to the pole: VUP nearly along VPN.
            const double tiny = std::ldexp(unit_range(random), -static_cast<int>(i % 40));
            p.vup = {p.vpn.x * 3 + tiny, p.vpn.y * 3, p.vpn.z * 3 - tiny};
        }
        p.vrp = {unit_range(random) * 100, unit_range(random) * 100, unit_range(random) * 100};
        if (i % 2 == 0) p.projection = Projection::Parallel;
        testing::RecordingSurface surface(400);
        try {
            redraw(p, house, surface);
        } catch (const FloatFault&) {
            continue;  // only cameras that draw
        }
        const double before = std::fabs(elevation_sine(p));
        double azimuth = angle(random), elevation = angle(random);
        if (i % 5 == 0) elevation = std::copysign(89.999999, elevation);
        if (i % 7 == 0) elevation = std::copysign(1e300, elevation);
        ViewParams q;
        ASSERT_NO_THROW(q = orbit(p, box, azimuth, elevation)) << i;
        ASSERT_NO_THROW(redraw(q, house, surface)) << i << " " << azimuth << " " << elevation;
        EXPECT_LE(std::fabs(elevation_sine(q)), std::fmax(before + 1e-12, limit)) << i;
        ++drawn;
    }
    EXPECT_GT(drawn, 2000);

    // Axis-aligned cameras, whose quarter turns are exact: a turn onto the
    // pole would put VPN exactly along VUP.
    const BoundingBox cube_box = compute_bounding_box(testing::cube_model());
    ViewParams parallel = cube_fit();
    parallel.projection = Projection::Parallel;
    for (const ViewParams& p : {cube_fit(), parallel, orbit(cube_fit(), cube_box, 90, 0)}) {
        for (double elevation : {90.0, -90.0, 180.0, 270.0, 1e300}) {
            testing::RecordingSurface surface(400);
            EXPECT_NO_THROW(redraw(orbit(p, cube_box, 0, elevation), house, surface)) << elevation;
            EXPECT_NO_THROW(redraw(orbit(p, cube_box, 90, elevation), house, surface)) << elevation;
        }
    }
}

TEST(CameraMoves, PanAndZoomMoveTheWindowExactly)
{
    const ViewParams p = cube_fit();  // u = x, v = y, window -11..11 both ways
    const ViewParams slid = pan(p, 3, -2.5);
    EXPECT_EQ(slid.vrp, (Vec3{3, -2.5, 11}));
    EXPECT_EQ(slid.window, p.window);
    EXPECT_TRUE(same_bits(pan(slid, -3, 2.5), p));

    const ViewParams near = zoom(p, 2);
    EXPECT_EQ(near.window, (ViewWindow{-5.5, 5.5, -5.5, 5.5}));
    EXPECT_TRUE(same_bits(zoom(near, 0.5), p));
    ViewParams off_centre = p;
    off_centre.window = {2, 10, -4, 0};
    EXPECT_EQ(zoom(off_centre, 4).window, (ViewWindow{5, 7, -2.5, -1.5}));  // about (6, -2)
    EXPECT_EQ(zoom(off_centre, 0.5).window, (ViewWindow{-2, 14, -6, 2}));

    // The picture: a zoom by 1/2 halves each pixel's distance from the centre.
    const WireModel cube = testing::cube_model();
    testing::RecordingSurface before(400), after(400);
    redraw(p, cube, before);
    redraw(zoom(p, 0.5), cube, after);
    ASSERT_EQ(before.calls().size(), after.calls().size());
    for (std::size_t i = 0; i < before.calls().size(); ++i) {
        EXPECT_NEAR(2 * (after.calls()[i].at.x - 200), before.calls()[i].at.x - 200, 2);
        EXPECT_NEAR(2 * (after.calls()[i].at.y - 200), before.calls()[i].at.y - 200, 2);
    }
}

TEST(CameraMoves, ZoomRefusesAFactorThatIsNotAboveZero)
{
    for (double factor : {0.0, -0.0, -2.0, std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()}) {
        try {
            (void)zoom(startup(), factor);
            ADD_FAILURE() << factor;
        } catch (const Failure& failure) {
            EXPECT_STREQ(failure.what(), kBadZoomFactor);
        }
    }
}

TEST(CameraMoves, FaultsOfTheCameraAndOfTheAngles)
{
    const BoundingBox box = house_box();
    ViewParams flat = startup();
    flat.vup = flat.vpn;  // no u axis: the redraw faults on it, and so does a move
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)orbit(flat, box, 10, 0); }));
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)pan(flat, 1, 0); }));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)orbit(startup(), box, inf, 0); }));
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation,
                                [&] { (void)orbit(startup(), box, 0, std::nan("")); }));
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)pan(startup(), 0, inf); }));
    const double big = std::numeric_limits<double>::max();
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { (void)pan(pan(cube_fit(), big, 0), big, 0); }));
}

// A store of a move that overflows faults at the move's own step, which the
// diagnosis explains from the camera moved; a camera that cannot be oriented
// keeps the step its redraw names.
TEST(CameraMoves, FaultsAtTheirSteps)
{
    const auto site_of = [](const auto& move) {
        try {
            move();
        } catch (const FloatFault& fault) {
            return fault.site().step;
        }
        return FaultStep::Unknown;
    };
    ViewParams far = startup();
    far.vrp = {1.5e308, 0, 1.5e308};
    ViewParams wide = startup();
    wide.window = {-1e308, 1e308, -5, 35};
    ViewParams flat = startup();
    flat.vup = flat.vpn;
    EXPECT_EQ(site_of([&] { (void)orbit(far, house_box(), 45, 0); }), FaultStep::MoveStore);
    EXPECT_EQ(site_of([&] { (void)zoom(wide, 0.5); }), FaultStep::MoveStore);
    EXPECT_EQ(site_of([&] { (void)pan(far, 1e308, 0); }), FaultStep::MoveStore);
    EXPECT_EQ(site_of([&] { (void)orbit(flat, house_box(), 10, 0); }), FaultStep::RotationRx);
    try {
        (void)zoom(wide, 0.5);
        ADD_FAILURE() << "the zoom did not overflow";
    } catch (const FloatFault& fault) {
        DiagnosisContext context;
        context.language = Language::Spanish;
        context.decimal_separator = ",";
        context.params = &wide;
        EXPECT_EQ(diagnose(fault, context).hints,
                  std::vector<std::string>{"mover la cámara desde el VRP (16; 0; 54) con la ventana "
                                           "(-1e+308; 1e+308; -5; 35) la lleva más allá del mayor número "
                                           "representable"});
    }
}

// The same bits in the x87 build and the portable one: both run this table.
TEST(CameraMoves, SameBitsInEveryBuild)
{
    const BoundingBox box = house_box();
    struct Case {
        const char* move;
        ViewParams moved;
        Vec3 vrp, vpn;
        ViewWindow window;
    };
    const ViewParams p = startup();
    const Case cases[] = {
        {"orbit 30 20", orbit(p, box, 30, 20),
         {0x1.6bf503897754dp+4, 0x1.54704cf6460f1p+2, 0x1.8709b292b47b1p+5},
         {0x1.489ce4843d7d4p+0, 0x1.ef4c4e924167cp-2, 0x1.6034c9c6b0518p-2},
         p.window},
        {"orbit -50 200", orbit(p, box, -50, 200),
         {0x1.1dad03465ab0ap+2, 0x1.60017c102b85dp+4, 0x1.8fbddc3add3dcp+5},
         {-0x1.19f3e3da712c7p-9, 0x1.69fbc8bc2e025p+0, 0x1.92d77d645c077p-6},
         p.window},
        {"pan 1.5 -2.25", pan(p, 1.5, -2.25), {0x1.10f876ccdf6cep+4, -0x1.2p+1, 0x1.a783c49990499p+5},
         p.vpn, p.window},
        {"zoom 1.25", zoom(p, 1.25), p.vrp, p.vpn, {-16, 16, -1, 31}},
    };
    for (const Case& c : cases) {
        ViewParams expected = p;
        expected.vrp = c.vrp;
        expected.vpn = c.vpn;
        expected.window = c.window;
        EXPECT_TRUE(same_bits(c.moved, expected)) << c.move;
    }
}

TEST(CameraMoves, StepsOfDragsWheelsAndKeys)
{
    EXPECT_EQ(orbit_for_drag(10, -4), (OrbitAngles{-5, -2}));
    EXPECT_EQ(orbit_for_drag(0, 0), (OrbitAngles{0, 0}));
    EXPECT_EQ(bits(orbit_for_drag(0, 0).azimuth_degrees), bits(0.0));  // no -0 to print
    EXPECT_EQ(orbit_for_key(ArrowKey::Right), orbit_for_drag(kKeyStepPixels, 0));
    EXPECT_EQ(orbit_for_key(ArrowKey::Up), (OrbitAngles{0, -5}));

    ViewParams p = cube_fit();  // window 22 wide on 400 pixels
    p.window = {-20, 20, -5, 35};
    p.viewport = {0, 400, 0, 200};
    // With the pointer: right slides the picture right (VRP left), down slides it down.
    EXPECT_EQ(pan_for_drag(p, 10, 20), (PanOffset{-1, 4}));
    EXPECT_EQ(pan_for_key(p, ArrowKey::Left), (PanOffset{1, 0}));
    EXPECT_EQ(pan_for_key(p, ArrowKey::Down), (PanOffset{0, 2}));
    p.viewport = {0, 0, 0, 0};
    EXPECT_EQ(pan_for_drag(p, 10, 20), (PanOffset{0, 0}));

    EXPECT_EQ(bits(zoom_factor_for_notches(0)), bits(1.0));
    EXPECT_EQ(zoom_factor_for_notches(1), 1.25);
    EXPECT_EQ(zoom_factor_for_notches(3), 1.953125);
    EXPECT_EQ(zoom_factor_for_notches(-1), 0.8);
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] { (void)zoom_factor_for_notches(3181); }));
    EXPECT_NO_THROW((void)zoom_factor_for_notches(3180));
    EXPECT_EQ(zoom_factor_for_notches(std::numeric_limits<int>::min()), 0);
}

}  // namespace
}  // namespace mirador
