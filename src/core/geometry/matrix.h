// SPDX-License-Identifier: MIT
// 4 x 4 matrices acting on column vectors.
//
// p' = M p: component r of the result is row r of M times p, so an affine
// matrix holds its translation in column 4. In the product A B, B is applied
// first. Elements are indexed from 0 here: m[r][c] is row r + 1, column c + 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "geometry/vec.h"

namespace mirador {

struct Matrix4 {
    std::array<std::array<double, 4>, 4> m{};
    constexpr std::array<double, 4>& operator[](int row) { return m[static_cast<std::size_t>(row)]; }
    constexpr const std::array<double, 4>& operator[](int row) const
    {
        return m[static_cast<std::size_t>(row)];
    }
    friend bool operator==(const Matrix4&, const Matrix4&) = default;
};

// 1 on the diagonal, +0 elsewhere.
[[nodiscard]] constexpr Matrix4 identity_matrix()
{
    return {{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};
}

// The identity with column 4 = (dx, dy, dz, 1).
[[nodiscard]] constexpr Matrix4 translation_matrix(double dx, double dy, double dz)
{
    return {{{{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, dz}, {0, 0, 0, 1}}}};
}

// The identity with the diagonal (sx, sy, sz, 1).
[[nodiscard]] constexpr Matrix4 scaling_matrix(double sx, double sy, double sz)
{
    return {{{{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {0, 0, 0, 1}}}};
}

// The identity with [1,3] = shx and [2,3] = shy: x' = x + shx z, y' = y + shy z.
[[nodiscard]] constexpr Matrix4 shear_matrix(double shx, double shy)
{
    return {{{{1, 0, shx, 0}, {0, 1, shy, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};
}

// A B. Each element is a running sum that starts at +0 and is rounded to
// double after each of its four additions, k = 1 to 4 in order.
[[nodiscard]] Matrix4 matrix_product(const Matrix4& a, const Matrix4& b);

// dest[i] = M source[i] for the first `count` vertices (at most the size of
// either span); each component ((m1 x + m2 y) + m3 z) + m4 w is rounded once.
// Entries from `count` on keep their contents; a count of 0 or less
// transforms nothing.
void transform_vertices(std::span<const Vec4> source, const Matrix4& m, std::span<Vec4> dest,
                        std::int32_t count);

}  // namespace mirador
