// SPDX-License-Identifier: MIT
#include "viewing/viewing.h"

#include "geometry/numeric.h"
#include "viewing/trace.h"

namespace mirador {

// Builds the view orientation and normalizing matrices from small factors. Each step that can fail
// runs in a lambda under at_step() with its own FaultStep, so the sequence of statements is part
// of the behaviour and must not be rearranged. Scalar formulas are worked out in Extended and
// rounded to double once, by store(). An observer, if given, is told each matrix as soon as it is
// formed, and so has the earlier ones when a later step fails.
Matrix4 rotation_matrix(Vec3 vpn, Vec3 vup)
{
    Matrix4 r = identity_matrix();
    // rz comes first because rx is built from it. VPN (0, 0, 5) and VUP (0, 1, 0) give rz (0, 0,
    // 1), rx (1, 0, 0) and ry (0, 1, 0). A VUP parallel to VPN leaves a zero cross product, which
    // fails in the rx step.
    const Vec4 rz = at_step(FaultStep::RotationRz, [&] { return normalize(homogeneous(vpn)); });
    const Vec4 rx = at_step(FaultStep::RotationRx, [&] {
        return normalize(cross_product(homogeneous(vup), rz));  // VUP on the left
    });
    // Unit already; not normalised again.
    const Vec4 ry = at_step(FaultStep::RotationRy, [&] { return cross_product(rz, rx); });
    // The axes are rows, so a product with a column vector gives its components along u, v and n.
    r[0] = {rx.x, rx.y, rx.z, 0};
    r[1] = {ry.x, ry.y, ry.z, 0};
    r[2] = {rz.x, rz.y, rz.z, 0};
    return r;
}

Matrix4 view_orientation_matrix(Vec3 vrp, Vec3 vpn, Vec3 vup, DrawingObserver* observer)
{
    const Matrix4 t = translation_matrix(-vrp.x, -vrp.y, -vrp.z);
    if (observer) observer->matrix(MatrixStep::TranslateVrp, t);
    const Matrix4 r = rotation_matrix(vpn, vup);
    if (observer) observer->matrix(MatrixStep::Rotation, r);
    const Matrix4 vo = at_step(FaultStep::ViewOrientationProduct, [&] { return matrix_product(r, t); });
    if (observer) observer->matrix(MatrixStep::ViewOrientation, vo);
    return vo;
}

// Spares forming R again when only VRP changes. It has no observer, but a failing product is
// reported under the same step as above.
Matrix4 view_orientation_matrix(Vec3 vrp, const Matrix4& rotation)
{
    const Matrix4 t = translation_matrix(-vrp.x, -vrp.y, -vrp.z);
    return at_step(FaultStep::ViewOrientationProduct, [&] { return matrix_product(rotation, t); });
}

Matrix4 normalizing_matrix(Projection projection, Vec3 prp, ViewWindow window, ClipPlanes planes,
                           DrawingObserver* observer)
{
    const auto tell = [observer](MatrixStep step, const Matrix4& m) {
        if (observer) observer->matrix(step, m);
    };
    const double u_min = window.u_min, u_max = window.u_max;
    const double v_min = window.v_min, v_max = window.v_max;
    const double f = planes.front, b = planes.back;
    // The order of these steps decides which fault is raised when several
    // parameters are degenerate at once: CW, DOP, the shear, then the factors
    // of the chosen projection entry by entry, then the products.
    const Vec4 cw = at_step(FaultStep::WindowCentre, [&] {
        return Vec4{store((Extended(u_min) + u_max) / 2), store((Extended(v_min) + v_max) / 2), 0, 1};
    });
    const Vec4 dop =
        at_step(FaultStep::DirectionOfProjection, [&] { return vector_difference(cw, homogeneous(prp)); });
    // Makes x + shx * z vanish along DOP: with CW at 0 and PRP (2, 0, 4), DOP is (-2, 0, -4) and
    // shx is -0.5, so -2 + 2 = 0. A PRP with z = 0 fails here first.
    const double shx =
        at_step(FaultStep::ShearX, [&] { return store(divide(-Extended(dop.x), dop.z)); });
    const double shy =
        at_step(FaultStep::ShearY, [&] { return store(divide(-Extended(dop.y), dop.z)); });
    const Matrix4 sh = shear_matrix(shx, shy);
    tell(MatrixStep::Shear, sh);

    // Factors a projection does not use stay identity, so both share the product at the end and
    // the observer hears the same steps in the same order.
    Matrix4 t1 = identity_matrix();
    Matrix4 t2 = identity_matrix();
    Matrix4 s;
    Matrix4 mpp = identity_matrix();
    if (projection == Projection::Parallel) {
        tell(MatrixStep::T1, t1);
        const double tx = store(-(Extended(u_max) + u_min) / 2);
        const double ty = store(-(Extended(v_max) + v_min) / 2);
        const double tz = -f;
        t2 = translation_matrix(tx, ty, tz);
        tell(MatrixStep::T2, t2);
        // A window from -2 to 2 gives sx = 2 / 4 = 0.5, taking its edges to -1 and 1.
        const double sx =
            at_step(FaultStep::ScaleX, [&] { return store(divide(2, Extended(u_max) - u_min)); });
        const double sy =
            at_step(FaultStep::ScaleY, [&] { return store(divide(2, Extended(v_max) - v_min)); });
        const double sz =
            at_step(FaultStep::ScaleZ, [&] { return store(divide(1, Extended(f) - b)); });
        s = scaling_matrix(sx, sy, sz);
        tell(MatrixStep::Scale, s);
        tell(MatrixStep::PerspectiveToParallel, mpp);
    } else {
        t1 = translation_matrix(-prp.x, -prp.y, -prp.z);
        tell(MatrixStep::T1, t1);
        tell(MatrixStep::T2, t2);
        const Extended d = Extended(b) - prp.z;  // part of each scale factor, never rounded on its own
        // With PRP z = 4, B = -4 and u from -2 to 2, d is -8 and sx is -8 / (4 * -8) = 0.25. At
        // the back plane the half-width has grown to 4, which this takes to 1.
        const double sx = at_step(FaultStep::ScaleX, [&] {
            return store(divide(-2 * Extended(prp.z), (Extended(u_max) - u_min) * d));
        });
        const double sy = at_step(FaultStep::ScaleY, [&] {
            return store(divide(-2 * Extended(prp.z), (Extended(v_max) - v_min) * d));
        });
        const double sz = at_step(FaultStep::ScaleZ, [&] { return store(divide(-1, d)); });
        s = scaling_matrix(sx, sy, sz);
        tell(MatrixStep::Scale, s);
        // The front plane's depth after scaling: with F = 0 and the numbers above, -(-4) / -8 =
        // -0.5.
        const double z_min = at_step(FaultStep::FrontDepth, [&] {
            return store(divide(-(Extended(f) - prp.z), Extended(b) - prp.z));
        });
        // For z_min = -0.5 the row is 2z + 1, so the front plane goes to 0 and the back plane, at
        // -1, stays there. F equal to B makes z_min -1 and the divisor 0.
        mpp[2][2] =
            at_step(FaultStep::MppZZ, [&] { return store(divide(1, 1 + Extended(z_min))); });
        mpp[2][3] = at_step(FaultStep::MppZW, [&] {
            return store(divide(-Extended(z_min), 1 + Extended(z_min)));
        });
        // Sets w to -z, leaving the perspective division to whoever uses the point.
        mpp[3][2] = -1;
        mpp[3][3] = 0;
        tell(MatrixStep::PerspectiveToParallel, mpp);
    }

    return at_step(FaultStep::NormalizingProduct, [&] {
        Matrix4 n = matrix_product(sh, t1);
        tell(MatrixStep::ShearT1, n);
        n = matrix_product(t2, n);
        tell(MatrixStep::T2ShearT1, n);
        n = matrix_product(s, n);
        tell(MatrixStep::ScaleT2ShearT1, n);
        n = matrix_product(mpp, n);
        tell(MatrixStep::Normalizing, n);
        return n;
    });
}

}  // namespace mirador
