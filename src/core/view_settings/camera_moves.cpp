// SPDX-License-Identifier: MIT
#include "view_settings/camera_moves.h"

#include <cmath>

#include "core/failure.h"
#include "geometry/degrees.h"
#include "geometry/numeric.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

// A 3D vector kept in extended precision between the steps of a move.
struct ExtendedVec {
    Extended x, y, z;
};

ExtendedVec extended(Vec3 v) { return {v.x, v.y, v.z}; }

Vec3 row(const Matrix4& m, int r) { return {m[r][0], m[r][1], m[r][2]}; }

Extended dot(Vec3 a, Vec3 b) { return (Extended(a.x) * b.x + Extended(a.y) * b.y) + Extended(a.z) * b.z; }

// v turned about the unit axis k by the angle whose cosine and sine are c and
// s (Rodrigues): (v c + (k x v) s) + k ((k . v)(1 - c)), all extended.
ExtendedVec turn(ExtendedVec v, Vec3 k, Extended c, Extended s)
{
    const Extended kv = (k.x * v.x + k.y * v.y) + k.z * v.z;
    const Extended along = kv * (1 - c);
    return {(v.x * c + (k.y * v.z - k.z * v.y) * s) + k.x * along,
            (v.y * c + (k.z * v.x - k.x * v.z) * s) + k.y * along,
            (v.z * c + (k.x * v.y - k.y * v.x) * s) + k.z * along};
}

// The cosine and sine of a turn, kept extended.
struct Turn {
    Extended cosine = 1;
    Extended sine = 0;
    [[nodiscard]] bool none() const { return cosine == 1 && sine == 0; }
};

Turn turn_of(SineCosine sc) { return {sc.cosine, sc.sine}; }

// The turn about u that lifts the viewer by `elevation` degrees from the
// elevation whose sine and cosine are sin_e and cos_e, stopped at the limit.
// Angles are compared through their sines, which rise with the angle over
// -90..90 degrees, so no inverse function is needed.
Turn elevation_turn(double elevation, Extended sin_e, Extended cos_e)
{
    if (elevation == 0) return {};
    const SineCosine limit = sine_cosine_degrees(kOrbitElevationLimitDegrees);
    const bool up = elevation > 0;
    const double side = up ? 1 : -1;
    // The limit on this side: +limit going up, -limit going down.
    const Extended sin_limit = side * limit.sine;
    if (up ? sin_e >= sin_limit : sin_e <= sin_limit) return {};  // at or beyond it already
    // The elevation at which this turn would reach the limit, compared with
    // the present one: the turn goes past the limit when the present
    // elevation lies beyond limit - elevation.
    const double reach = store(Extended(side * kOrbitElevationLimitDegrees) - elevation);
    bool past;
    if (up) {
        past = reach <= -90 || (reach < 90 && sin_e > sine_cosine_degrees(reach).sine);
    } else {
        past = reach >= 90 || (reach > -90 && sin_e < sine_cosine_degrees(reach).sine);
    }
    if (!past) return turn_of(sine_cosine_degrees(elevation));
    // The turn from the present elevation e to the limit l: cos(l - e) and
    // sin(l - e) from both angles' sines and cosines.
    const Extended cos_limit = limit.cosine;
    return {cos_limit * cos_e + sin_limit * sin_e, sin_limit * cos_e - cos_limit * sin_e};
}

// +0 for either zero: a number of the camera is never written "-0" by a move
// that only added nothing to it.
double plain_zero(double value) { return value == 0 ? 0.0 : value; }

}  // namespace

namespace {

// The moves themselves; a store that overflows is the move's fault.
ViewParams orbited(const ViewParams& params, const BoundingBox& box, double azimuth_degrees,
                   double elevation_degrees)
{
    if (!std::isfinite(azimuth_degrees) || !std::isfinite(elevation_degrees)) {
        raise_fault(FaultKind::InvalidOperation);
    }
    if (azimuth_degrees == 0 && elevation_degrees == 0) return params;

    // The camera's own axes, as its redraw forms them (and faults on them).
    const Matrix4 r = rotation_matrix(params.vpn, params.vup);
    const Vec3 u = row(r, 0), v = row(r, 1), n = row(r, 2);
    const Vec4 up4 = normalize(homogeneous(params.vup));
    const Vec3 up{up4.x, up4.y, up4.z};
    // VUP lies in the plane of v and n, with a positive v part: the present
    // elevation's sine is its n part, the cosine its v part.
    const Turn lift = elevation_turn(elevation_degrees, dot(n, up), dot(v, up));
    const Turn round = turn_of(sine_cosine_degrees(azimuth_degrees));
    if (lift.none() && round.none()) return params;

    const Vec3 centre{store((Extended(box.x_min) + box.x_max) / 2),
                      store((Extended(box.y_min) + box.y_max) / 2),
                      store((Extended(box.z_min) + box.z_max) / 2)};
    ExtendedVec vpn = extended(params.vpn);
    ExtendedVec arm{Extended(params.vrp.x) - centre.x, Extended(params.vrp.y) - centre.y,
                    Extended(params.vrp.z) - centre.z};
    if (!lift.none()) {
        // A turn about u by -angle lifts n towards v, and so towards VUP.
        vpn = turn(vpn, u, lift.cosine, -lift.sine);
        arm = turn(arm, u, lift.cosine, -lift.sine);
    }
    if (!round.none()) {
        vpn = turn(vpn, up, round.cosine, round.sine);
        arm = turn(arm, up, round.cosine, round.sine);
    }
    ViewParams p = params;
    p.vpn = {plain_zero(store(vpn.x)), plain_zero(store(vpn.y)), plain_zero(store(vpn.z))};
    p.vrp = {plain_zero(store(centre.x + arm.x)), plain_zero(store(centre.y + arm.y)),
             plain_zero(store(centre.z + arm.z))};
    return p;
}

ViewParams panned(const ViewParams& params, double du, double dv)
{
    if (!std::isfinite(du) || !std::isfinite(dv)) raise_fault(FaultKind::InvalidOperation);
    if (du == 0 && dv == 0) return params;
    const Matrix4 r = rotation_matrix(params.vpn, params.vup);
    const Vec3 u = row(r, 0), v = row(r, 1);
    ViewParams p = params;
    p.vrp = {plain_zero(store((Extended(params.vrp.x) + Extended(du) * u.x) + Extended(dv) * v.x)),
             plain_zero(store((Extended(params.vrp.y) + Extended(du) * u.y) + Extended(dv) * v.y)),
             plain_zero(store((Extended(params.vrp.z) + Extended(du) * u.z) + Extended(dv) * v.z))};
    return p;
}

ViewParams zoomed(const ViewParams& params, double factor)
{
    if (!(std::isfinite(factor) && factor > 0)) throw Failure(kBadZoomFactor);
    if (factor == 1) return params;
    // Each end moves towards the other: (1 + q) end + (1 - q) other, halved,
    // with q = 1 / factor. The centre stays, and the width becomes q times.
    const Extended q = divide(1, factor);
    const auto near_end = [&](double end, double other) {
        return store(((1 + q) * end + (1 - q) * other) / 2);
    };
    ViewParams p = params;
    const ViewWindow& w = params.window;
    p.window = {.u_min = near_end(w.u_min, w.u_max),
                .u_max = near_end(w.u_max, w.u_min),
                .v_min = near_end(w.v_min, w.v_max),
                .v_max = near_end(w.v_max, w.v_min)};
    return p;
}

}  // namespace

ViewParams orbit(const ViewParams& params, const BoundingBox& box, double azimuth_degrees,
                 double elevation_degrees)
{
    return at_step(FaultStep::MoveStore, [&] { return orbited(params, box, azimuth_degrees, elevation_degrees); });
}

ViewParams pan(const ViewParams& params, double du, double dv)
{
    return at_step(FaultStep::MoveStore, [&] { return panned(params, du, dv); });
}

ViewParams zoom(const ViewParams& params, double factor)
{
    return at_step(FaultStep::MoveStore, [&] { return zoomed(params, factor); });
}

OrbitAngles orbit_for_drag(double dx_pixels, double dy_pixels)
{
    return {plain_zero(store(-Extended(dx_pixels) * kOrbitDegreesPerPixel)),
            plain_zero(store(Extended(dy_pixels) * kOrbitDegreesPerPixel))};
}

PanOffset pan_for_drag(const ViewParams& params, double dx_pixels, double dy_pixels)
{
    const ViewWindow& w = params.window;
    const DeviceViewport& vp = params.viewport;
    const Extended width = Extended(vp.x_max) - vp.x_min;
    const Extended height = Extended(vp.y_max) - vp.y_min;
    PanOffset offset;
    if (width != 0) {
        offset.du = plain_zero(store(divide(-Extended(dx_pixels) * (Extended(w.u_max) - w.u_min), width)));
    }
    if (height != 0) {
        offset.dv = plain_zero(store(divide(Extended(dy_pixels) * (Extended(w.v_max) - w.v_min), height)));
    }
    return offset;
}

namespace {

struct KeyDrag {
    double dx, dy;
};

KeyDrag key_drag(ArrowKey key)
{
    switch (key) {
    case ArrowKey::Left: return {-kKeyStepPixels, 0};
    case ArrowKey::Right: return {kKeyStepPixels, 0};
    case ArrowKey::Up: return {0, -kKeyStepPixels};
    case ArrowKey::Down: return {0, kKeyStepPixels};
    }
    return {0, 0};
}

}  // namespace

OrbitAngles orbit_for_key(ArrowKey key)
{
    const KeyDrag d = key_drag(key);
    return orbit_for_drag(d.dx, d.dy);
}

PanOffset pan_for_key(const ViewParams& params, ArrowKey key)
{
    const KeyDrag d = key_drag(key);
    return pan_for_drag(params, d.dx, d.dy);
}

double zoom_factor_for_notches(int notches)
{
    // From 3400 notches on, either way the factor is beyond a double: above
    // its largest number, or below half its smallest.
    const long long count = notches < 0 ? -static_cast<long long>(notches) : notches;
    Extended power = 1;
    for (long long i = 0; i < count && i < 3400; ++i) power = power * kZoomFactorPerNotch;
    return store(notches < 0 ? divide(1, power) : power);
}

}  // namespace mirador
