// SPDX-License-Identifier: MIT
// Homogeneous points and directions, and plain 3D points.
//
// Every operation takes its arguments by value and returns a new value, so a
// result may be stored over an argument. Each component is formed in extended
// precision and rounded once (see numeric.h).
#pragma once

namespace mirador {

// A homogeneous point or direction. Model vertices have w = 1.
struct Vec4 {
    double x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vec4&, const Vec4&) = default;
};

// A plain point in 3D.
struct Vec3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// (p.x, p.y, p.z, 1).
[[nodiscard]] constexpr Vec4 homogeneous(Vec3 p) { return {p.x, p.y, p.z, 1}; }

// a × b = (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x, 1).
// Both products and their difference stay extended; w of a and b is not read.
[[nodiscard]] Vec4 cross_product(Vec4 a, Vec4 b);

// a - b with w = 1, whatever a.w and b.w are.
[[nodiscard]] Vec4 vector_difference(Vec4 a, Vec4 b);

// sqrt((x² + y²) + z²), rounded once; w is not read.
[[nodiscard]] double vector_length(Vec4 v);

// v / |v| with w = 1. A zero vector divides 0 by 0: invalid operation.
[[nodiscard]] Vec4 normalize(Vec4 v);

}  // namespace mirador
