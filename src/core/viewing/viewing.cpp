#include "viewing/viewing.h"

#include "geometry/numeric.h"

namespace mirador {

Matrix4 rotation_matrix(Vec4 vpn, Vec4 vup)
{
    Matrix4 r = identity_matrix();
    const Vec4 rz = normalize(vpn);
    const Vec4 rx = normalize(cross_product(vup, rz));  // VUP on the left
    const Vec4 ry = cross_product(rz, rx);              // unit already; not normalised again
    r[0] = {rx.x, rx.y, rx.z, 0};
    r[1] = {ry.x, ry.y, ry.z, 0};
    r[2] = {rz.x, rz.y, rz.z, 0};
    return r;
}

Matrix4 view_orientation_matrix(Vec3 vrp, Vec4 vpn, Vec4 vup)
{
    const Matrix4 t = translation_matrix(-vrp.x, -vrp.y, -vrp.z);
    const Matrix4 r = rotation_matrix(vpn, vup);
    return matrix_product(r, t);
}

Matrix4 normalizing_matrix(bool parallel, Vec3 prp, double u_min, double u_max, double v_min,
                           double v_max, double f, double b)
{
    using E = Extended;
    // The order of these steps decides which fault is raised when several
    // parameters are degenerate at once: CW, DOP, the shear, then the factors
    // of the chosen projection entry by entry, then the products.
    const Vec4 cw{store((E(u_min) + u_max) / 2), store((E(v_min) + v_max) / 2), 0, 1};
    const Vec4 dop = vector_difference(cw, {prp.x, prp.y, prp.z, 1});
    const double shx = store(divide(-E(dop.x), dop.z));
    const double shy = store(divide(-E(dop.y), dop.z));
    const Matrix4 sh = shear_matrix(shx, shy);

    Matrix4 t1 = identity_matrix();
    Matrix4 t2 = identity_matrix();
    Matrix4 s;
    Matrix4 mpp = identity_matrix();
    if (parallel) {
        const double tx = store(-(E(u_max) + u_min) / 2);
        const double ty = store(-(E(v_max) + v_min) / 2);
        const double tz = -f;
        t2 = translation_matrix(tx, ty, tz);
        const double sx = store(divide(2, E(u_max) - u_min));
        const double sy = store(divide(2, E(v_max) - v_min));
        const double sz = store(divide(1, E(f) - b));
        s = scaling_matrix(sx, sy, sz);
    } else {
        t1 = translation_matrix(-prp.x, -prp.y, -prp.z);
        const E d = E(b) - prp.z;  // part of each scale factor, never rounded on its own
        const double sx = store(divide(-2 * E(prp.z), (E(u_max) - u_min) * d));
        const double sy = store(divide(-2 * E(prp.z), (E(v_max) - v_min) * d));
        const double sz = store(divide(-1, d));
        s = scaling_matrix(sx, sy, sz);
        const double z_min = store(divide(-(E(f) - prp.z), E(b) - prp.z));
        mpp[2][2] = store(divide(1, 1 + E(z_min)));
        mpp[2][3] = store(divide(-E(z_min), 1 + E(z_min)));
        mpp[3][2] = -1;
        mpp[3][3] = 0;
    }

    Matrix4 n = matrix_product(sh, t1);
    n = matrix_product(t2, n);
    n = matrix_product(s, n);
    return matrix_product(mpp, n);
}

}  // namespace mirador
