// SPDX-License-Identifier: MIT
// The camera matrices: exact rotations, the matrices of a textbook camera
// locked bit for bit, and which fault each degenerate input raises.
#include "viewing/viewing.h"

#include <gtest/gtest.h>

#include "fault_expect.h"
#include "model/wire_model.h"

namespace mirador {
namespace {

Matrix4 rows(std::array<double, 4> r1, std::array<double, 4> r2, std::array<double, 4> r3,
             std::array<double, 4> r4)
{
    Matrix4 m;
    m[0] = r1;
    m[1] = r2;
    m[2] = r3;
    m[3] = r4;
    return m;
}

TEST(RotationMatrix, AxisAlignedCamerasGiveTheIdentity)
{
    EXPECT_EQ(rotation_matrix({0, 0, 1}, {0, 1, 0}), identity_matrix());
    // Only the direction of VPN and the part of VUP perpendicular to it count.
    EXPECT_EQ(rotation_matrix({0, 0, 5}, {0, 1, 5}), identity_matrix());
    EXPECT_EQ(view_orientation_matrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), identity_matrix());
}

TEST(ViewOrientationMatrix, StartUpCamera)
{
    // Rows (1/sqrt2, 0, -1/sqrt2, 19 sqrt2), (0, 1, 0, 0), (1/sqrt2, 0, 1/sqrt2,
    // -35 sqrt2), (0, 0, 0, 1), each within rounding of the exact value.
    const double a = 0x1.6a09e667f3bcdp-1;  // 1/|VPN| rounded up
    const double n = 0x1.6a09e667f3bccp-1;  // (VUP x u) stays one ulp below
    const Matrix4 vo = view_orientation_matrix({16, 0, 54}, {1, 0, 1}, {0, 1, 0});
    EXPECT_EQ(vo, rows({a, 0, -a, 0x1.adebc19b71703p+4}, {0, 1, 0, 0},
                       {n, 0, n, -0x1.8bfad401b2967p+5}, {0, 0, 0, 1}));
}

TEST(NormalizingMatrix, Perspective)
{
    // Rows (1/49, 0, 0, 0), (0, 1/49, -1/98, -15/49), (0, 0, 1/30, -1/30),
    // (0, 0, -1/49, 20/49) within rounding.
    const Matrix4 n = normalizing_matrix(Projection::Perspective, {0, 25, 20}, {-20, 20, -5, 35}, {1, -29});
    const double k = 0x1.4e5e0a72f0539p-6;  // 1/49
    EXPECT_EQ(n, rows({k, 0, 0, 0}, {0, k, -0x1.4e5e0a72f0539p-7, -0x1.397829cbc14e5p-2},
                      {0, 0, 0x1.1111111111111p-5, -0x1.111111111111p-5},
                      {0, 0, -k, 0x1.a1f58d0fac687p-2}));

    // The projector through the window centre meets the front plane at
    // (0, 0, 0, 19/49) and the back plane at (0, 0, -1, 1), within rounding.
    VertexArray points{};
    points[0] = {0, 15.5, 1, 1};
    points[1] = {0, 0.5, -29, 1};
    transform_vertices(points, n, points, 2);
    EXPECT_EQ(points[0], (Vec4{0, 0x1.cp-56, 0x1p-57, 0x1.8d0fac687d633p-2}));
    EXPECT_EQ(points[1], (Vec4{0, 0x1.cp-56, -1, 0x1.fffffffffffffp-1}));
}

TEST(NormalizingMatrix, Parallel)
{
    const Matrix4 expected = rows({0x1.999999999999ap-5, 0, 0, 0},
                                  {0, 0x1.999999999999ap-5, -0x1.999999999999ap-6, -0.75},
                                  {0, 0, 0x1.1111111111111p-5, -0x1.1111111111111p-5},
                                  {0, 0, 0, 1});
    const Matrix4 n = normalizing_matrix(Projection::Parallel, {0, 25, 20}, {-20, 20, -5, 35}, {1, -29});
    EXPECT_EQ(n, expected);
    // Only the direction from PRP to the window centre counts.
    EXPECT_EQ(normalizing_matrix(Projection::Parallel, {0, 35, 40}, {-20, 20, -5, 35}, {1, -29}), expected);
    // B = PRP.z is harmless in parallel projection.
    EXPECT_NO_THROW((void)normalizing_matrix(Projection::Parallel, {0, 25, 20}, {-20, 20, -5, 35}, {21, 20}));

    VertexArray points{};
    points[0] = {0, 15.5, 1, 1};
    points[1] = {0, 0.5, -29, 1};
    transform_vertices(points, n, points, 2);
    EXPECT_EQ(points[0], (Vec4{0, 0x1.8p-55, 0, 1}));
    EXPECT_EQ(points[1], (Vec4{0, 0x1.8p-55, -1, 1}));
}

struct DegenerateCase {
    const char* name;
    Vec3 vpn, vup;
    Vec3 prp;
    ViewWindow window;
    ClipPlanes planes;
    FaultKind perspective;
    FaultKind parallel;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class Degenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(Degenerate, RaisesTheFaultOfItsFirstFailingStep)
{
    const DegenerateCase& c = GetParam();
    for (const Projection projection : {Projection::Perspective, Projection::Parallel}) {
        const bool parallel = projection == Projection::Parallel;
        EXPECT_TRUE(testing::raises(parallel ? c.parallel : c.perspective, [&] {
            (void)view_orientation_matrix({0, 0, 0}, c.vpn, c.vup);
            (void)normalizing_matrix(projection, c.prp, c.window, c.planes);
        })) << (parallel ? "parallel" : "perspective");
    }
}

constexpr Vec3 kVpn{0, 0, 1};
constexpr Vec3 kVup{0, 1, 0};
constexpr FaultKind kInvalid = FaultKind::InvalidOperation;
constexpr FaultKind kDivide = FaultKind::DivisionByZero;
constexpr FaultKind kOverflow = FaultKind::Overflow;

INSTANTIATE_TEST_SUITE_P(
    FaultTable, Degenerate,
    ::testing::Values(
        DegenerateCase{"zero VPN", {0, 0, 0}, kVup, {0, 25, 20}, {-20, 20, -5, 35}, {1, -29}, kInvalid, kInvalid},
        DegenerateCase{"zero VUP", kVpn, {0, 0, 0}, {0, 25, 20}, {-20, 20, -5, 35}, {1, -29}, kInvalid, kInvalid},
        DegenerateCase{"VUP parallel to VPN", {1, 1, 1}, {2, 2, 2}, {0, 25, 20}, {-20, 20, -5, 35}, {1, -29}, kInvalid, kInvalid},
        DegenerateCase{"PRP.z 0 off the window centre", kVpn, kVup, {5, 25, 0}, {-20, 20, -5, 35}, {1, -29}, kDivide, kDivide},
        DegenerateCase{"PRP.z 0 on the window centre", kVpn, kVup, {0, 25, 0}, {-20, 20, -5, 35}, {1, -29}, kInvalid, kInvalid},
        DegenerateCase{"u-max = u-min", kVpn, kVup, {0, 25, 20}, {3, 3, -5, 35}, {1, -29}, kDivide, kDivide},
        DegenerateCase{"v-max = v-min", kVpn, kVup, {0, 25, 20}, {-20, 20, 7, 7}, {1, -29}, kDivide, kDivide},
        DegenerateCase{"F = B", kVpn, kVup, {0, 25, 20}, {-20, 20, -5, 35}, {1, 1}, kDivide, kDivide},
        // The shear is computed before the window's scale: PRP.z = 0 wins.
        DegenerateCase{"PRP.z 0 and a zero window", kVpn, kVup, {0, 0, 0}, {0, 0, 0, 0}, {1, 1}, kInvalid, kInvalid},
        DegenerateCase{"a window too narrow to scale", kVpn, kVup, {0, 25, 20}, {0, 0x1p-1074, -5, 35}, {1, -29}, kOverflow, kOverflow}));

TEST(NormalizingMatrix, PerspectiveOnlyFaults)
{
    // B = PRP.z: the perspective scale divides by B - PRP.z.
    EXPECT_TRUE(testing::raises(kDivide, [] {
        (void)normalizing_matrix(Projection::Perspective, {0, 25, 20}, {-20, 20, -5, 35}, {1, 20});
    }));
    // F and B so close that z_min rounds to -1.
    EXPECT_TRUE(testing::raises(kDivide, [] {
        (void)normalizing_matrix(Projection::Perspective, {0, 0, 1}, {-1, 1, -1, 1}, {-1, -1 - 0x1p-60});
    }));
}

}  // namespace
}  // namespace mirador
