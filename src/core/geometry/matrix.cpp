// SPDX-License-Identifier: MIT
#include "geometry/matrix.h"

#include <algorithm>

#include "geometry/numeric.h"

namespace mirador {

namespace {

// A matrix's elements entered once (see Entered).
struct EnteredMatrix {
    Entered m[4][4];
    explicit EnteredMatrix(const Matrix4& source)
    {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) m[i][j] = source[i][j];
        }
    }
};

}  // namespace

Matrix4 matrix_product(const Matrix4& a, const Matrix4& b)
{
    const EnteredMatrix ea(a), eb(b);
    Matrix4 c;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = +0.0;
            for (int k = 0; k < 4; ++k) s = store(Extended(ea.m[i][k]) * eb.m[k][j] + s);
            c[i][j] = s;
        }
    }
    return c;
}

void transform_vertices(std::span<const Vec4> source, const Matrix4& m, std::span<Vec4> dest,
                        std::int32_t count)
{
    const auto capacity = static_cast<std::int32_t>(std::min(source.size(), dest.size()));
    const int n = std::min<std::int32_t>(count, capacity);
    const EnteredMatrix e(m);
    for (int i = 0; i < n; ++i) {
        const Vec4 p = source[i];
        const Entered x = p.x, y = p.y, z = p.z, w = p.w;
        double out[4];
        try {
            for (int r = 0; r < 4; ++r) {
                out[r] = store(((Extended(e.m[r][0]) * x + Extended(e.m[r][1]) * y) + Extended(e.m[r][2]) * z) +
                               Extended(e.m[r][3]) * w);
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
