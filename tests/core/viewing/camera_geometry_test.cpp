// SPDX-License-Identifier: MIT
// The camera as geometry: corners worked out by hand for an axis-aligned
// camera (the rotation is the identity, so the world point is the view
// reference point plus VRP), and by the test's own extended arithmetic for
// the house's camera, in perspective, parallel and oblique parallel.
#include "viewing/camera_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "fault_expect.h"
#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

// Compares camera_geometry's world points bit for bit with expected ones, so a last-digit
// difference or a zero of the other sign fails. The expected points come from a hand-worked table
// for an axis-aligned camera, and from separate long double sums for the rotated house camera.
// Further tests carry the back corners through the view orientation, put PRP on the view plane,
// and pin two corners of the canonical volume.
std::array<std::uint64_t, 3> bits(const Vec3& v)
{
    return {std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y), std::bit_cast<std::uint64_t>(v.z)};
}

// VPN along z and VUP along y make the rotation the identity. The window runs from -20 to 20 in u
// and from -5 to 35 in v, so its centre CW is (0, 15); the planes are F = 1 and B = -29. The table
// and plus_vrp depend on these numbers and must change with them.
ViewParams axis_camera(Projection projection, Vec3 prp)
{
    ViewParams p;
    p.vrp = {1, 2, 3};
    p.vpn = {0, 0, 1};
    p.vup = {0, 1, 0};
    p.prp = prp;
    p.window = {-20, 20, -5, 35};
    p.planes = {1, -29};
    p.projection = projection;
    return p;
}

// Corners go round the window: (u-min, v-min), (u-max, v-min), (u-max, v-max), (u-min, v-max). A
// projector ends at the back corner of its index; it starts at PRP in perspective and at the front
// corner in parallel. For the first corner in perspective, v at F is 25 + (-5 - 25) * 0.95 = -3.5;
// in parallel it is -5 + -10 * -0.05 = -4.5.
struct HandCase {
    const char* name;
    Projection projection;
    Vec3 prp;
    std::array<Vec3, 4> front;  // view reference coordinates, worked out by hand
    std::array<Vec3, 4> back;
    std::array<std::array<Vec3, 2>, 4> projectors;
};

// Perspective, k = (n - 20) / -20: 0.95 at F and 2.45 at B. Parallel along
// DOP = CW - PRP with n / DOP.z = -0.05 at F and 1.45 at B.
const HandCase kHandCases[] = {
    {"perspective", Projection::Perspective, {0, 25, 20},
     {{{-19, -3.5, 1}, {19, -3.5, 1}, {19, 34.5, 1}, {-19, 34.5, 1}}},
     {{{-49, -48.5, -29}, {49, -48.5, -29}, {49, 49.5, -29}, {-49, 49.5, -29}}},
     {{{{{0, 25, 20}, {-49, -48.5, -29}}}, {{{0, 25, 20}, {49, -48.5, -29}}},
       {{{0, 25, 20}, {49, 49.5, -29}}}, {{{0, 25, 20}, {-49, 49.5, -29}}}}}},
    {"parallel", Projection::Parallel, {0, 25, 20},  // DOP (0, -10, -20)
     {{{-20, -4.5, 1}, {20, -4.5, 1}, {20, 35.5, 1}, {-20, 35.5, 1}}},
     {{{-20, -19.5, -29}, {20, -19.5, -29}, {20, 20.5, -29}, {-20, 20.5, -29}}},
     {{{{{-20, -4.5, 1}, {-20, -19.5, -29}}}, {{{20, -4.5, 1}, {20, -19.5, -29}}},
       {{{20, 35.5, 1}, {20, 20.5, -29}}}, {{{-20, 35.5, 1}, {-20, 20.5, -29}}}}}},
    {"oblique parallel", Projection::Parallel, {10, 25, 20},  // DOP (-10, -10, -20)
     {{{-19.5, -4.5, 1}, {20.5, -4.5, 1}, {20.5, 35.5, 1}, {-19.5, 35.5, 1}}},
     {{{-34.5, -19.5, -29}, {5.5, -19.5, -29}, {5.5, 20.5, -29}, {-34.5, 20.5, -29}}},
     {{{{{-19.5, -4.5, 1}, {-34.5, -19.5, -29}}}, {{{20.5, -4.5, 1}, {5.5, -19.5, -29}}},
       {{{20.5, 35.5, 1}, {5.5, 20.5, -29}}}, {{{-19.5, 35.5, 1}, {-34.5, 20.5, -29}}}}}},
};

// Adds the VRP (1, 2, 3) set in axis_camera. With the identity rotation that is the whole step
// from view reference to world coordinates.
Vec3 plus_vrp(Vec3 p) { return {p.x + 1, p.y + 2, p.z + 3}; }

TEST(CameraGeometry, AxisAlignedCameraByHand)
{
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        const CameraGeometry g = camera_geometry(axis_camera(c.projection, c.prp));
        EXPECT_EQ(bits(g.vrp), bits(Vec3{1, 2, 3}));
        EXPECT_EQ(g.axis_length, 20);
        EXPECT_EQ(bits(g.axis_ends[0]), bits(Vec3{21, 2, 3}));
        EXPECT_EQ(bits(g.axis_ends[1]), bits(Vec3{1, 22, 3}));
        EXPECT_EQ(bits(g.axis_ends[2]), bits(Vec3{1, 2, 23}));
        // The window lies on the view plane n = 0, so all its corners have the world z of VRP. It
        // does not depend on the projection, which is why it is not in the table.
        const std::array<Vec3, 4> window{{{-19, -3, 3}, {21, -3, 3}, {21, 37, 3}, {-19, 37, 3}}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bits(g.window[i]), bits(window[i]));
            EXPECT_EQ(bits(g.front[i]), bits(plus_vrp(c.front[i])));
            EXPECT_EQ(bits(g.back[i]), bits(plus_vrp(c.back[i])));
            EXPECT_EQ(bits(g.projectors[i][0]), bits(plus_vrp(c.projectors[i][0])));
            EXPECT_EQ(bits(g.projectors[i][1]), bits(plus_vrp(c.projectors[i][1])));
        }
        EXPECT_EQ(bits(g.prp), bits(plus_vrp(c.prp)));
    }
}

// The house's camera, VPN (1, 0, 1): the test's own sums over the rows of
// the rotation, in extended precision, each coordinate rounded once.
TEST(CameraGeometry, HouseCameraByItsOwnSums)
{
    for (const Projection projection : {Projection::Perspective, Projection::Parallel}) {
        // With PRP x = 0 the direction of projection has no u part; with 7 it has -7, which makes
        // the parallel case oblique in u as well.
        for (const Vec3 prp : {Vec3{0, 25, 28.28}, Vec3{7, 25, 28.28}}) {
            ViewParams p = initial_field_params({0, 400, 0, 400});
            p.projection = projection;
            p.prp = prp;
            // The rows of r are the u, v and n axes in world coordinates. Summing down column k,
            // as the lambda below does, applies the transpose, which undoes the rotation.
            const Matrix4 r = rotation_matrix(p.vpn, p.vup);
            const auto world = [&](long double u, long double v, long double n) {
                const auto axis = [&](int k, double origin) {
                    // The origin is added before the cast. Adding it afterwards would round twice
                    // and could change the last bit.
                    return static_cast<double>(u * r[0][k] + v * r[1][k] + n * r[2][k] + origin);
                };
                return Vec3{axis(0, p.vrp.x), axis(1, p.vrp.y), axis(2, p.vrp.z)};
            };
            // The centre and the direction of projection are rounded to double before further use.
            // These casts are part of the expected result: moving one can break the bit
            // comparison.
            const long double cwx = static_cast<double>((-20.0L + 20.0L) / 2);
            const long double cwy = static_cast<double>((-5.0L + 35.0L) / 2);
            const long double dopx = static_cast<double>(cwx - prp.x);
            const long double dopy = static_cast<double>(cwy - prp.y);
            const auto corner = [&](long double cu, long double cv, long double n) {
                if (projection == Projection::Perspective) {
                    // k is 1 on the view plane and 0 at PRP, so corners spread out from PRP: about
                    // 0.965 at F = 1 and 2.025 at B = -29. It stays in extended precision; only
                    // the resulting u and v are rounded.
                    const long double k = (n - prp.z) / -static_cast<long double>(prp.z);
                    return world(static_cast<double>(prp.x + (cu - prp.x) * k),
                                 static_cast<double>(prp.y + (cv - prp.y) * k), n);
                }
                // Here k is 0 on the view plane, and each corner slides along the direction of
                // projection: about -0.035 at F and 1.025 at B.
                const long double k = n / -static_cast<long double>(prp.z);
                return world(static_cast<double>(cu + dopx * k), static_cast<double>(cv + dopy * k), n);
            };
            const CameraGeometry g = camera_geometry(p);
            const std::array<std::array<double, 2>, 4> corners{{{-20, -5}, {20, -5}, {20, 35}, {-20, 35}}};
            for (std::size_t i = 0; i < 4; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(bits(g.window[i]), bits(world(corners[i][0], corners[i][1], 0)));
                EXPECT_EQ(bits(g.front[i]), bits(corner(corners[i][0], corners[i][1], 1)));
                EXPECT_EQ(bits(g.back[i]), bits(corner(corners[i][0], corners[i][1], -29)));
            }
            EXPECT_EQ(bits(g.prp), bits(world(prp.x, prp.y, prp.z)));
            // The axis still ends at 20 with a PRP z of 28.28, so its length does not follow PRP
            // z.
            EXPECT_EQ(bits(g.axis_ends[2]), bits(world(0, 0, 20)));
        }
    }
}

// The window's centre lies on the n axis through VRP: carried back by the
// view orientation it is (0, 0, 0) up to the rounding of the rotation.
TEST(CameraGeometry, WorldPointsGoBackThroughTheViewOrientation)
{
    const ViewParams p = initial_field_params({0, 400, 0, 400});
    const CameraGeometry g = camera_geometry(p);
    const Matrix4 vo = view_orientation_matrix(p.vrp, p.vpn, p.vup);
    VertexArray in{};
    VertexArray out{};
    for (std::size_t i = 0; i < 4; ++i) in[i] = homogeneous(g.back[i]);
    transform_vertices(in, vo, out, 4);
    // Every back corner lies on the plane n = B, whatever its u and v, so z alone is compared. The
    // matrix product rounds, hence a tolerance instead of equal bits.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i].z, -29, 1e-12);
}

TEST(CameraGeometry, PrpOnTheViewPlaneFaultsAsTheDrawingDoes)
{
    // A PRP z of 0 is the divisor of k in both projections, so perspective and parallel must both
    // raise the fault.
    ViewParams p = axis_camera(Projection::Perspective, {0, 25, 0});
    EXPECT_TRUE(testing::raises(FaultKind::DivisionByZero, [&] { (void)camera_geometry(p); }));
    p.projection = Projection::Parallel;
    EXPECT_TRUE(testing::raises(FaultKind::DivisionByZero, [&] { (void)camera_geometry(p); }));
}

TEST(CameraGeometry, CanonicalVolume)
{
    const auto c = canonical_view_volume();
    // Two opposite corners fix the extent: x and y from -1 to 1, z from 0 in front to -1 at the
    // back. Comparing bits also requires the front z to be +0.
    EXPECT_EQ(bits(c[0]), bits(Vec3{-1, -1, 0}));
    EXPECT_EQ(bits(c[6]), bits(Vec3{1, 1, -1}));
}

}  // namespace
}  // namespace mirador
