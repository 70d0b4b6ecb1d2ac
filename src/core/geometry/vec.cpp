#include "geometry/vec.h"

#include "geometry/numeric.h"

namespace mirador {

namespace {
Extended ext(double v) { return v; }
}  // namespace

Vec4 cross_product(Vec4 a, Vec4 b)
{
    Vec4 r;
    r.x = store(ext(a.y) * b.z - ext(a.z) * b.y);
    r.y = store(ext(a.z) * b.x - ext(a.x) * b.z);
    r.z = store(ext(a.x) * b.y - ext(a.y) * b.x);
    r.w = 1;
    return r;
}

Vec4 vector_difference(Vec4 a, Vec4 b)
{
    return {store(ext(a.x) - b.x), store(ext(a.y) - b.y), store(ext(a.z) - b.z), 1};
}

double vector_length(Vec4 v)
{
    return store(square_root((ext(v.x) * v.x + ext(v.y) * v.y) + ext(v.z) * v.z));
}

Vec4 normalize(Vec4 v)
{
    const double length = vector_length(v);
    Vec4 r;
    r.x = store(divide(v.x, length));
    r.y = store(divide(v.y, length));
    r.z = store(divide(v.z, length));
    r.w = 1;
    return r;
}

}  // namespace mirador
