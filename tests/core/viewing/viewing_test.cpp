// SPDX-License-Identifier: MIT
// The camera matrices: exact rotations, the matrices of a textbook camera
// locked bit for bit, those of varied cameras against a long double program
// of the test's own, and which fault each degenerate input raises.
#include "viewing/viewing.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "fault_expect.h"
#include "model/wire_model.h"

namespace mirador {
namespace {

// Takes the entries in reading order, one array per row, so an expected matrix in a test looks
// like the matrix on paper.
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
    // With VPN along z and VUP along y, n = (0, 0, 1), u = VUP x n = (1, 0, 0) and v = n x u = (0,
    // 1, 0), which are the identity's rows. In the second case the z part of VUP drops out of the
    // same cross product.
    EXPECT_EQ(rotation_matrix({0, 0, 1}, {0, 1, 0}), identity_matrix());
    // Only the direction of VPN and the part of VUP perpendicular to it count.
    EXPECT_EQ(rotation_matrix({0, 0, 5}, {0, 1, 5}), identity_matrix());
    // A VRP at the origin adds no translation, so the rotation alone is left.
    EXPECT_EQ(view_orientation_matrix({0, 0, 0}, {0, 0, 1}, {0, 1, 0}), identity_matrix());
}

TEST(ViewOrientationMatrix, StartUpCamera)
{
    // Rows (1/sqrt2, 0, -1/sqrt2, 19 sqrt2), (0, 1, 0, 0), (1/sqrt2, 0, 1/sqrt2,
    // -35 sqrt2), (0, 0, 0, 1), each within rounding of the exact value.
    const double a = 0x1.6a09e667f3bcdp-1;  // 1/|VPN| rounded up
    const double n = 0x1.6a09e667f3bccp-1;  // (VUP x u) stays one ulp below
    // The u row is normalised again after its cross product while the n row is divided by |VPN|
    // once. The two can end one ulp apart, so they need separate constants.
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
    // Both points lie on the line from PRP (0, 25, 20) to the window centre (0, 15, 0), where y =
    // 15 + z/2: 15.5 on the front plane z = 1 and 0.5 on the back plane z = -29. They are
    // transformed in place.
    points[0] = {0, 15.5, 1, 1};
    points[1] = {0, 0.5, -29, 1};
    transform_vertices(points, n, points, 2);
    // The tiny residues where exact arithmetic gives 0 are locked too: a different order of
    // roundings would change them even with an equally accurate matrix.
    EXPECT_EQ(points[0], (Vec4{0, 0x1.cp-56, 0x1p-57, 0x1.8d0fac687d633p-2}));
    EXPECT_EQ(points[1], (Vec4{0, 0x1.cp-56, -1, 0x1.fffffffffffffp-1}));
}

TEST(NormalizingMatrix, Parallel)
{
    // The shear is -1/2 and the scales are 2/40 and 1/30, so the second row is 0.05 * (0, 1, -0.5,
    // -15) and the third takes z = 1 to 0 and z = -29 to -1.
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

// The camera matrices worked out again by a program of the test's own, in
// plain long double: every intermediate in the x87 format, every stored value
// rounded once to double, in the order the numeric model fixes.
namespace reference {

using L = long double;
// A 64-bit significand with this exponent range picks out the x87 format. Where long double is
// plain double or has 113 bits, the reference would round differently and prove nothing about the
// last bit.
constexpr bool kX87 = std::numeric_limits<L>::digits == 64 && std::numeric_limits<L>::max_exponent == 16384;

double rounded(L x) { return static_cast<double>(x); }

struct V {
    double x, y, z;
};

V unit(V a)
{
    // The squares and their sum stay in long double, but the length is rounded to double before it
    // divides; keeping it wide could change the last bit of a component. A zero vector is not
    // caught here and would give 0/0.
    const double length = rounded(std::sqrt((L(a.x) * a.x + L(a.y) * a.y) + L(a.z) * a.z));
    return {rounded(a.x / L(length)), rounded(a.y / L(length)), rounded(a.z / L(length))};
}

V cross(V a, V b)
{
    // The casts keep both products in long double, so each component is rounded once, after the
    // subtraction. Swapping the arguments would negate the result.
    return {rounded(L(a.y) * b.z - L(a.z) * b.y), rounded(L(a.z) * b.x - L(a.x) * b.z),
            rounded(L(a.x) * b.y - L(a.y) * b.x)};
}

Matrix4 times(const Matrix4& a, const Matrix4& b)
{
    Matrix4 c;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Starting from +0.0 turns a sum of negative zeros into +0.0, which matters because
            // bit_differences tells the two zeros apart.
            double sum = +0.0;
            // The running sum goes back to double after every term, so the order of k is part of
            // the result, and so is the grouping of chained products.
            for (int k = 0; k < 4; ++k) sum = rounded(L(a[i][k]) * b[k][j] + sum);
            c[i][j] = sum;
        }
    }
    return c;
}

Matrix4 view_orientation(Vec3 vrp, Vec3 vpn, Vec3 vup)
{
    // Here v is not normalised again, since n and u are already perpendicular unit vectors. The
    // translation is the right factor: VRP moves to the origin first, then the axes turn.
    const V n = unit({vpn.x, vpn.y, vpn.z});
    const V u = unit(cross({vup.x, vup.y, vup.z}, n));
    const V v = cross(n, u);
    const Matrix4 r = rows({u.x, u.y, u.z, 0}, {v.x, v.y, v.z, 0}, {n.x, n.y, n.z, 0}, {0, 0, 0, 1});
    return times(r, translation_matrix(-vrp.x, -vrp.y, -vrp.z));
}

Matrix4 normalizing(Projection projection, Vec3 prp, ViewWindow w, ClipPlanes p)
{
    const double cu = rounded((L(w.u_min) + w.u_max) / 2);
    const double cv = rounded((L(w.v_min) + w.v_max) / 2);
    // (du, dv, dn) runs from PRP to the window centre, and the shear makes it parallel to z. For
    // PRP (0, 25, 20) and v from -5 to 35, cv = 15, dv = -10 and dn = -20, so the y shear is
    // -(-10)/-20 = -0.5.
    const double du = rounded(L(cu) - prp.x);
    const double dv = rounded(L(cv) - prp.y);
    const double dn = rounded(L(0) - prp.z);
    const Matrix4 sh = shear_matrix(rounded(-L(du) / dn), rounded(-L(dv) / dn));
    if (projection == Projection::Parallel) {
        // Moves the window centre to the z axis and the front plane to z = 0; the scale then
        // brings x and y into -1..1 and z into -1..0.
        const Matrix4 t2 = translation_matrix(rounded(-(L(w.u_max) + w.u_min) / 2),
                                              rounded(-(L(w.v_max) + w.v_min) / 2), -p.front);
        const Matrix4 s = scaling_matrix(rounded(2 / (L(w.u_max) - w.u_min)),
                                         rounded(2 / (L(w.v_max) - w.v_min)), rounded(1 / (L(p.front) - p.back)));
        return times(identity_matrix(), times(s, times(t2, times(sh, identity_matrix()))));
    }
    // Stays in long double, unlike the differences above, so the divisions below see it unrounded.
    // With B = -29 and PRP.z = 20 it is -49, and a window 40 wide gets the scale -40 / (40 * -49)
    // = 1/49.
    const L depth = L(p.back) - prp.z;
    const Matrix4 s = scaling_matrix(rounded(-2 * L(prp.z) / ((L(w.u_max) - w.u_min) * depth)),
                                     rounded(-2 * L(prp.z) / ((L(w.v_max) - w.v_min) * depth)),
                                     rounded(-1 / depth));
    // The depth of the front plane once PRP is the origin and the back plane is at -1: for F = 1
    // it is -19/49.
    const double z_min = rounded(-(L(p.front) - prp.z) / (L(p.back) - prp.z));
    Matrix4 mpp = identity_matrix();
    // With w = -z from the last row, these two entries send z_min to 0 and -1 to -1 after division
    // by w. For z_min = -19/49 they are 49/30 and 19/30. They need z_min different from -1.
    mpp[2][2] = rounded(1 / (1 + L(z_min)));
    mpp[2][3] = rounded(-L(z_min) / (1 + L(z_min)));
    mpp[3][2] = -1;
    mpp[3][3] = 0;
    const Matrix4 t1 = translation_matrix(-prp.x, -prp.y, -prp.z);
    return times(mpp, times(s, times(identity_matrix(), times(sh, t1))));
}

}  // namespace reference

// The entries whose bits differ (so the sign of zero counts), as
// "[row][column] got / expected" in hexadecimal.
std::string bit_differences(const Matrix4& got, const Matrix4& expected)
{
    // An empty result means that all sixteen entries match. Comparing bits also accepts equal NaN
    // patterns, which == would reject.
    std::string out;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::bit_cast<std::uint64_t>(got[i][j]) == std::bit_cast<std::uint64_t>(expected[i][j])) continue;
            char text[96];
            std::snprintf(text, sizeof text, " [%d][%d] %a / %a", i, j, got[i][j], expected[i][j]);
            out += text;
        }
    }
    return out;
}

// The name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores.
struct CameraCase {
    const char* name;
    Vec3 vrp, vpn, vup, prp;
    ViewWindow window;
    ClipPlanes planes;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class VariedCamera : public ::testing::TestWithParam<CameraCase> {};

TEST_P(VariedCamera, MatricesEqualTheLongDoubleReferenceBitForBit)
{
    if (!reference::kX87) GTEST_SKIP() << "long double is not the x87 format here";
    const CameraCase& c = GetParam();
    // Comparing with an empty string makes a failure list each differing entry with both values in
    // exact hexadecimal.
    EXPECT_EQ(bit_differences(view_orientation_matrix(c.vrp, c.vpn, c.vup),
                              reference::view_orientation(c.vrp, c.vpn, c.vup)),
              "");
    for (const Projection projection : {Projection::Perspective, Projection::Parallel}) {
        EXPECT_EQ(bit_differences(normalizing_matrix(projection, c.prp, c.window, c.planes),
                                  reference::normalizing(projection, c.prp, c.window, c.planes)),
                  "")
            << (projection == Projection::Parallel ? "parallel" : "perspective");
    }
}

// The cases vary the magnitudes and the obliqueness. In the last one PRP projects outside the
// window, which gives strong shears: (17.5 + 30) / 15, about 3.17, in x and -31.5 / 15 = -2.1 in
// y.
INSTANTIATE_TEST_SUITE_P(
    Cameras, VariedCamera,
    ::testing::Values(
        CameraCase{"house_with_fractional_planes", {16, 0, 54}, {1, 0, 1}, {0, 1, 0}, {0.5, 25.25, 28.28},
                   {-20, 20, -5, 35}, {1.1, -29.7}},
        CameraCase{"off_axis_window", {3.5, -2.25, 7}, {0.3, -0.4, 1.7}, {0.1, 1, 0.2}, {4.75, -3.1, 12.9},
                   {-3.3, 11.7, -8.2, 2.9}, {2.6, -17.35}},
        CameraCase{"oblique_from_below", {-1, 2, -3}, {-2, -5, 0.5}, {0.25, 0.5, -1}, {-7.5, 2.125, 9.75},
                   {-0.6, 0.35, -0.45, 0.8}, {0.3, -6.66}},
        CameraCase{"looking_down_y", {0, 10, 0}, {0, 1, 0}, {0, 0, -1}, {0.1, 0.2, 3}, {-1, 1, -1, 1},
                   {0.5, -2.5}},
        CameraCase{"large_magnitudes", {1e6, -3e5, 2.5e7}, {-7, 3, 11}, {0, 0.5, -0.25}, {1e4, 2e4, 3.3e5},
                   {-5e4, 7.5e4, -2e4, 9e4}, {1.5e5, -2.25e6}},
        CameraCase{"small_magnitudes", {1e-6, 2e-7, -3e-6}, {1e-3, 2e-3, 7e-3}, {3e-4, 1e-3, 0}, {2e-6, -1e-6, 1e-4},
                   {-3e-5, 1e-5, -2e-5, 4e-5}, {5e-6, -7.3e-5}},
        CameraCase{"mixed_magnitudes", {1e-3, 4e3, -2e2}, {1e3, -1e-3, 1}, {1e-5, 1, 1e5}, {3e-3, 1e2, 7.25e3},
                   {-1e-2, 3e2, -4.5e1, 1e-3}, {6e3, -1e4 / 3}},
        CameraCase{"window_beside_the_eye", {2, 2, 2}, {1, 1, 1}, {0, 1, 0}, {-30, 40, 15}, {10, 25, 5, 12},
                   {-1.0 / 3, -14.2}}),
    [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

// The expected fault is given per projection, because the two compute their scales by different
// divisions.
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
        // Both matrices are built in one callable, orientation first, so a bad VPN or VUP is met
        // before the window and planes are looked at.
        EXPECT_TRUE(testing::raises(parallel ? c.parallel : c.perspective, [&] {
            (void)view_orientation_matrix({0, 0, 0}, c.vpn, c.vup);
            (void)normalizing_matrix(projection, c.prp, c.window, c.planes);
        })) << (parallel ? "parallel" : "perspective");
    }
}

// Valid axes for the rows that test PRP, window or planes, so that the fault can come from the
// normalizing matrix alone.
constexpr Vec3 kVpn{0, 0, 1};
constexpr Vec3 kVup{0, 1, 0};
constexpr FaultKind kInvalid = FaultKind::InvalidOperation;
constexpr FaultKind kDivide = FaultKind::DivisionByZero;
constexpr FaultKind kOverflow = FaultKind::Overflow;

// The x shear decides the PRP.z = 0 rows: with PRP.x = 5 it is 5/0, a division by zero, but with
// PRP.x = 0 it is 0/0, an invalid operation, met before the y shear's division. For F = B,
// perspective fails on 1 + z_min = 0 and parallel on 1/(F - B). In the narrow window 2 / 2^-1074 =
// 2^1075 exceeds the range of double.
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

// Parallel projection never divides by B - PRP.z, hence the separate test. The first call has 20 -
// 20 = 0 in the scale's divisor; in the second z_min is -(-2)/(-2) = -1, so 1 + z_min is 0.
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
