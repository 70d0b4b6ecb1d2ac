// SPDX-License-Identifier: MIT
#include "geometry/matrix.h"

#include <algorithm>
#include <cmath>

#include "geometry/numeric.h"

namespace mirador {

namespace {

// The software types gain from leaving out products they know the result
// of; the x87 products cost less than the tests.
#if MIRADOR_PORTABLE_EXTENDED
constexpr bool kKnownProducts = true;
#else
constexpr bool kKnownProducts = false;
#endif

// A matrix's elements entered once (see Entered), which of them are zero,
// and whether all are finite.
struct EnteredMatrix {
    Entered m[4][4];
    bool zero[4][4];
    bool finite = true;

    explicit EnteredMatrix(const Matrix4& source)
    {
        // (All finite gathered in a local: as a member beside the stores
        // of the elements it would go through memory at every element.)
        bool all_finite = true;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const double element = source[i][j];
                m[i][j] = element;
                zero[i][j] = element == 0;
                all_finite = all_finite & std::isfinite(element);
            }
        }
        finite = all_finite;
    }
};

}  // namespace

Matrix4 matrix_product(const Matrix4& a, const Matrix4& b)
{
    const EnteredMatrix ea(a), eb(b);
    // Where all factors are finite: a zero factor makes a zero product,
    // whose sum with s is exact, so s + that zero in double is what the
    // extended sum stored gives, zeros' signs and all. Beside an s of zero
    // the sum is the product of two non-zero doubles (never zero in the
    // extended range), stored; the other factor itself beside a factor 1.
    const bool known = kKnownProducts && ea.finite && eb.finite;
    Matrix4 c;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = +0.0;
            for (int k = 0; k < 4; ++k) {
                if (known && (ea.zero[i][k] || eb.zero[k][j])) {
                    s = s + a[i][k] * b[k][j];
                } else if (known && s == 0) {
                    s = a[i][k] == 1 ? b[k][j] : b[k][j] == 1 ? a[i][k] : store(Extended(ea.m[i][k]) * eb.m[k][j]);
                } else {
                    s = store(Extended(ea.m[i][k]) * eb.m[k][j] + s);
                }
            }
            c[i][j] = s;
        }
    }
    return c;
}

namespace {

// Component r of M p: ((m1 x + m2 y) + m3 z) + m4 w, where w = 1 makes m4
// itself the last term (the product by 1 is exact).
[[gnu::always_inline]] inline double component(const EnteredMatrix& e, int r, const Entered (&p)[4], bool w_is_one)
{
    const Extended last = kKnownProducts && w_is_one ? Extended(e.m[r][3]) : Extended(e.m[r][3]) * p[3];
    return store(((Extended(e.m[r][0]) * p[0] + Extended(e.m[r][1]) * p[1]) + Extended(e.m[r][2]) * p[2]) + last);
}

}  // namespace

void transform_vertices(std::span<const Vec4> source, const Matrix4& m, std::span<Vec4> dest,
                        std::int32_t count)
{
    const auto capacity = static_cast<std::int32_t>(std::min(source.size(), dest.size()));
    const int n = std::min<std::int32_t>(count, capacity);
    const EnteredMatrix e(m);
    for (int i = 0; i < n; ++i) {
        const Vec4 v = source[i];
        const Entered p[4] = {v.x, v.y, v.z, v.w};
        const bool w_is_one = v.w == 1;
        double out[4];
        try {
            for (int r = 0; r < 4; ++r) {
                out[r] = component(e, r, p, w_is_one);
            }
        } catch (FloatFault& fault) {
            fault.set_step(FaultStep::VertexTransform);
            fault.set_number(i + 1);
            throw;
        }
        dest[i] = {out[0], out[1], out[2], out[3]};
    }
}

}  // namespace mirador
