// SPDX-License-Identifier: MIT
// Vectors and matrices: the cases where extended intermediates, the rounded
// running sum of the product, or w handling decide the last bit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>

#include "fault_expect.h"
#include "geometry/matrix.h"
#include "geometry/vec.h"

namespace mirador {
namespace {

// The w of an argument takes no part: subtracting 7 and 3 would leave 4, not 1, and a w of 99
// would swamp the length 13 that 3, 4 and 12 give.
TEST(Vectors, ResultsHaveWOne)
{
    EXPECT_EQ(cross_product({1, 0, 0, 5}, {0, 1, 0, 0}), (Vec4{0, 0, 1, 1}));
    EXPECT_EQ(vector_difference({1, 2, 3, 1}, {1, 2, 3, 1}), (Vec4{0, 0, 0, 1}));
    EXPECT_EQ(vector_difference({1, 2, 3, 7}, {0, 0, 0, 3}), (Vec4{1, 2, 3, 1}));
    EXPECT_EQ(normalize({3, 4, 0, 0}), (Vec4{0.6, 0.8, 0, 1}));
    EXPECT_EQ(vector_length({3, 4, 12, 99}), 13.0);
}

TEST(Vectors, CrossProductKeepsItsProductsExtended)
{
    // Rounded to double first, both products would be 1 + 2^-26 + 2^-27 and
    // their difference 0.
    const Vec4 c = cross_product({0, 1 + 0x1p-27, 1, 1}, {0, 1 + 0x1p-26, 1 + 0x1p-27, 1});
    // x is y1 * z2 - z1 * y2, here (1 + 2^-27)^2 - (1 + 2^-26). The square is 1 + 2^-26 + 2^-54,
    // and its last term survives only in a product wider than double.
    EXPECT_EQ(c.x, 0x1p-54);
}

TEST(Vectors, LengthOfHugeAndTinyVectors)
{
    // The squares cannot overflow or underflow in extended precision.
    EXPECT_EQ(vector_length({3 * 0x1p600, 4 * 0x1p600, 0, 1}), 5 * 0x1p600);
    // The square, 2^-2148, would be 0 in double, and the length with it; normalizing on the next
    // line would then divide by 0.
    EXPECT_EQ(vector_length({0x1p-1074, 0, 0, 1}), 0x1p-1074);
    EXPECT_EQ(normalize({0x1p-1074, 0, 0, 1}), (Vec4{1, 0, 0, 1}));
    // The squares fit in extended precision, but the length, about 2.12e308, is above the largest
    // double, so the fault comes from the final result.
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] { (void)vector_length({1.5e308, 1.5e308, 0, 1}); }));
    // A zero vector has no direction: its components would be 0 / 0, which is reported as a fault
    // and not returned as NaN.
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [] { (void)normalize({0, 0, 0, 1}); }));
}

TEST(Vectors, ResultOverAnArgument)
{
    Vec4 v{1, 2, 2, 0};
    const Vec4 separate = normalize(v);
    v = normalize(v);
    EXPECT_EQ(v, separate);
}

// Entries differ along rows and columns, so a product with swapped indices or factors shows. With
// base 1.25, m[0][0] is -1.75, m[0][1] is 1.35 and m[1][0] is 1.65.
Matrix4 sample(double base)
{
    Matrix4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = base + 0.1 * (4 * i + j) - (i == j ? 3 : 0);
    return m;
}

TEST(Matrices, Constructors)
{
    Matrix4 t = identity_matrix();
    t[0][3] = 1.5;
    t[1][3] = -2;
    t[2][3] = 3;
    EXPECT_EQ(translation_matrix(1.5, -2, 3), t);
    Matrix4 s = identity_matrix();
    s[0][0] = 2;
    s[1][1] = -0.0;
    s[2][2] = 4;
    EXPECT_EQ(scaling_matrix(2, -0.0, 4), s);
    // The comparison above takes -0 and +0 as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(scaling_matrix(2, -0.0, 4)[1][1]));
    Matrix4 h = identity_matrix();
    h[0][2] = 0.5;
    h[1][2] = -0.25;
    EXPECT_EQ(shear_matrix(0.5, -0.25), h);
}

TEST(Matrices, ProductWithTheIdentity)
{
    const Matrix4 a = sample(1.25);
    EXPECT_EQ(matrix_product(identity_matrix(), a), a);
    EXPECT_EQ(matrix_product(a, identity_matrix()), a);
    // The running sum starts at +0, so -0 comes back as +0.
    const Matrix4 z = scaling_matrix(-0.0, 1, 1);
    EXPECT_FALSE(std::signbit(matrix_product(identity_matrix(), z)[0][0]));
}

TEST(Matrices, ProductRoundsItsRunningSumAtEachStep)
{
    Matrix4 a, b;
    a[0] = {1, 0x1p-53, 0x1p-53, 0};
    for (int k = 0; k < 3; ++k) b[k][0] = 1;
    // 1 + 2^-53 is a tie that goes to 1 at each step; kept extended, the sum
    // would be 1 + 2^-52.
    EXPECT_EQ(matrix_product(a, b)[0][0], 1.0);
}

// A zero factor's product is a zero whose sign still counts where the
// running sum is a zero: a tiny negative sum stored is -0, which a -0
// product keeps and a +0 one makes +0; beside a zero sum a product is
// still rounded twice. Beside an infinity a zero makes NaN.
TEST(Matrices, ProductOfZeroFactors)
{
    struct Case {
        std::array<double, 4> row, column;
        double expected;
    };
    const Case cases[] = {
        {{-0x1p-600, 1, 0, 0}, {0x1p-500, -0.0, -1, -1}, -0.0},
        {{-0x1p-600, 1, 0, 0}, {0x1p-500, 0.0, -1, -1}, 0.0},
        {{-0x1p-600, -0.0, -0.0, -0.0}, {0x1p-500, 3, 5, 7}, -0.0},
        {{-0x1p-600, -0.0, 0, -0.0}, {0x1p-500, 3, 5, 7}, 0.0},
        {{0, 0, 0, 0}, {-1, -1, -1, -1}, 0.0},
        {{0, 2, 0, 0}, {-1, 0x1p-1074, -1, -1}, 0x1p-1073},
        // Beside a running sum of zero, a product that rounds twice: to 64
        // bits, then to the even double below the product rounded once.
        {{0, 0x1.606040b76f84ep+0, 0, 0}, {1, 0x1.f0f7e912309dap+0, 1, 1}, 0x1.5607dd893ed24p+1},
        {{-0x1p-600, 0x1.606040b76f84ep+0, 0, 0}, {0x1p-500, 0x1.f0f7e912309dap+0, 1, 1}, 0x1.5607dd893ed24p+1},
    };
    for (const Case& c : cases) {
        Matrix4 a, b;
        a[0] = c.row;
        for (int k = 0; k < 4; ++k) b[k][0] = c.column[static_cast<std::size_t>(k)];
        const double product = matrix_product(a, b)[0][0];
        EXPECT_EQ(product, c.expected);
        EXPECT_EQ(std::signbit(product), std::signbit(c.expected)) << c.row[0] << " " << c.column[1];
    }
    Matrix4 a, b;
    b[1][2] = INFINITY;
    EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)matrix_product(a, b); }));
}

TEST(Matrices, ProductOverAFactor)
{
    const Matrix4 a = sample(0.3), b = sample(-1.7);
    const Matrix4 separate = matrix_product(a, b);
    Matrix4 x = a, y = b;
    // The result goes over the left factor here and over the right one on the next line; neither
    // may disturb entries still to be read.
    x = matrix_product(x, b);
    y = matrix_product(a, y);
    EXPECT_EQ(x, separate);
    EXPECT_EQ(y, separate);
}

TEST(Matrices, ProductOverflow)
{
    // The corner entry would be 1e400, beyond the range of double.
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] {
        (void)matrix_product(scaling_matrix(1e200, 1, 1), scaling_matrix(1e200, 1, 1));
    }));
}

// A model's worth of vertices.
using VertexArray = std::array<Vec4, 100>;
// This has to equal the extent of VertexArray, which the loop below indexes up to it.
constexpr int kMaxVertices = 100;

TEST(TransformVertices, KeepsEachComponentExtendedUntilStored)
{
    Matrix4 m = identity_matrix();
    m[0] = {1, 0x1p-53, 0x1p-53, 0};
    VertexArray v{};
    v[0] = {1, 1, 1, 1};
    transform_vertices(v, m, v, 1);
    // x is 1 + 2^-53 + 2^-53, rounded once when stored. The same row gives 1 in the matrix
    // product, which rounds after each addition.
    EXPECT_EQ(v[0].x, 1 + 0x1p-52);  // plain double arithmetic would give 1
}

TEST(TransformVertices, SetsWFromRowFour)
{
    Matrix4 m = identity_matrix();
    // w becomes -z, so the vertex with z = 3 gets w = -3. The other components are not divided by
    // it.
    m[3] = {0, 0, -1, 0};
    VertexArray v{};
    v[0] = {1, 2, 3, 1};
    VertexArray out{};
    transform_vertices(v, m, out, 1);
    EXPECT_EQ(out[0], (Vec4{1, 2, 3, -3}));
}

TEST(TransformVertices, TouchesOnlyTheFirstCount)
{
    VertexArray source{};
    for (int i = 0; i < kMaxVertices; ++i) source[i] = {double(i), 1, 2, 1};
    VertexArray dest{};
    // The nines are a marker: a vertex that was not written still shows them.
    dest.fill({9, 9, 9, 9});
    const Matrix4 t = translation_matrix(1, 0, 0);
    for (const int count : {0, -5}) {
        VertexArray d = dest;
        transform_vertices(source, t, d, count);
        EXPECT_EQ(d, dest) << count;
    }
    transform_vertices(source, t, dest, 3);
    EXPECT_EQ(dest[0], (Vec4{1, 1, 2, 1}));
    EXPECT_EQ(dest[2], (Vec4{3, 1, 2, 1}));
    EXPECT_EQ(dest[3], (Vec4{9, 9, 9, 9}));
    // A count beyond the capacity transforms the capacity.
    transform_vertices(source, t, dest, 1000);
    EXPECT_EQ(dest[99], (Vec4{100, 1, 2, 1}));
    // ... which is the shorter of the two.
    std::array<Vec4, 2> few{};
    few.fill({9, 9, 9, 9});
    // The source holds one vertex and the destination two, so a count of 1000 comes down to 1 and
    // few[1] keeps its marker.
    transform_vertices(std::span<const Vec4>(source).first(1), t, few, 1000);
    EXPECT_EQ(few[0], (Vec4{1, 1, 2, 1}));
    EXPECT_EQ(few[1], (Vec4{9, 9, 9, 9}));
}

TEST(TransformVertices, TranslationMovesPointsNotDirections)
{
    VertexArray v{};
    v[0] = {1, 2, 3, 1};
    // With w = 0 the fourth column, which holds the offsets 10, 20 and 30, is multiplied away.
    v[1] = {1, 2, 3, 0};
    transform_vertices(v, translation_matrix(10, 20, 30), v, 2);
    EXPECT_EQ(v[0], (Vec4{11, 22, 33, 1}));
    EXPECT_EQ(v[1], (Vec4{1, 2, 3, 0}));
}

}  // namespace
}  // namespace mirador
