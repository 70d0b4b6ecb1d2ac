// SPDX-License-Identifier: MIT
#include "geometry/vec.h"

#include "geometry/numeric.h"

namespace mirador {

// Vector arithmetic on x, y and z that widens operands before computing and narrows through store;
// normalize builds on vector_length.
Vec4 cross_product(Vec4 a, Vec4 b)
{
    Vec4 r;
    r.x = store(Extended(a.y) * b.z - Extended(a.z) * b.y);
    r.y = store(Extended(a.z) * b.x - Extended(a.x) * b.z);
    r.z = store(Extended(a.x) * b.y - Extended(a.y) * b.x);
    r.w = 1;
    return r;
}

Vec4 vector_difference(Vec4 a, Vec4 b)
{
    return {store(Extended(a.x) - b.x), store(Extended(a.y) - b.y), store(Extended(a.z) - b.z), 1};
}

double vector_length(Vec4 v)
{
    // Floating-point addition is not associative, so regrouping this sum could change the last
    // bit.
    return store(square_root((Extended(v.x) * v.x + Extended(v.y) * v.y) + Extended(v.z) * v.z));
}

Vec4 normalize(Vec4 v)
{
    // Already rounded to double before the divisions, which round again: (3, 4, 0) has length 5
    // and gives (0.6, 0.8, 0, 1).
    const double length = vector_length(v);
    Vec4 r;
    r.x = store(divide(v.x, length));
    r.y = store(divide(v.y, length));
    r.z = store(divide(v.z, length));
    r.w = 1;
    return r;
}

}  // namespace mirador
