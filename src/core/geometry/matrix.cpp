// SPDX-License-Identifier: MIT
#include "geometry/matrix.h"

#include <algorithm>

#include "geometry/numeric.h"

namespace mirador {

Matrix4 matrix_product(const Matrix4& a, const Matrix4& b)
{
    Matrix4 c;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Starting from +0 makes a sum whose four products are all -0 come out as +0, not -0.
            double s = +0.0;
            for (int k = 0; k < 4; ++k) s = store(Extended(a[i][k]) * b[k][j] + s);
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
    for (int i = 0; i < n; ++i) {
        // The copy lets source and dest be the same array: writing dest[i] cannot disturb a
        // component still to be read.
        const Vec4 p = source[i];
        // Results wait here until all four rows succeed, so a fault leaves dest[i] as it was,
        // though earlier vertices are already written.
        double out[4];
        try {
            for (int r = 0; r < 4; ++r) {
                out[r] = store(((Extended(m[r][0]) * p.x + Extended(m[r][1]) * p.y) +
                                Extended(m[r][2]) * p.z) +
                               Extended(m[r][3]) * p.w);
            }
        } catch (FloatFault& fault) {
            fault.set_step(FaultStep::VertexTransform);
            // Fault sites count vertices from 1 and keep 0 for none, so a fault at i = 0 is
            // reported as vertex 1.
            fault.set_number(i + 1);
            throw;
        }
        dest[i] = {out[0], out[1], out[2], out[3]};
    }
}

}  // namespace mirador
