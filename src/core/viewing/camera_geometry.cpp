// SPDX-License-Identifier: MIT
#include "viewing/camera_geometry.h"

#include <algorithm>
#include <array>

#include "geometry/numeric.h"
#include "viewing/viewing.h"

namespace mirador {

// Computes the points that depict the camera itself: axes, window, clipping outlines and
// projectors. They are first worked out in view coordinates (u, v, n) with the VRP at the origin,
// then carried to world coordinates by this inverse. It transposes the rotation part of r, which
// inverts it only while its rows are orthonormal, and uses the VRP as translation. The canonical
// volume is a separate constant.
Matrix4 inverse_view_orientation(const Matrix4& r, Vec3 vrp)
{
    return {{{{r[0][0], r[1][0], r[2][0], vrp.x},
              {r[0][1], r[1][1], r[2][1], vrp.y},
              {r[0][2], r[1][2], r[2][2], vrp.z},
              {0, 0, 0, 1}}}};
}

namespace {

Extended magnitude(Extended x) { return x < 0 ? -x : x; }

// Sends one point through the batch transform; the inverse's last row keeps w at 1, so no division
// follows.
struct ToWorld {
    Matrix4 inverse;
    Vec3 operator()(double u, double v, double n) const
    {
        const std::array<Vec4, 1> in = {{{u, v, n, 1}}};
        std::array<Vec4, 1> out{};
        transform_vertices(in, inverse, out, 1);
        return {out[0].x, out[0].y, out[0].z};
    }
};

}  // namespace

CameraGeometry view_reference_geometry(const ViewParams& p)
{
    const auto [u_min, u_max, v_min, v_max] = p.window;
    CameraGeometry g;
    g.vrp = {0, 0, 0};
    // Half the window's longer side: the start-up window, 40 by 40, gives axes of length 20.
    g.axis_length = store(std::max(magnitude(Extended(u_max) - u_min), magnitude(Extended(v_max) - v_min)) / 2);
    const double l = g.axis_length;
    g.axis_ends = {Vec3{l, 0, 0}, Vec3{0, l, 0}, Vec3{0, 0, l}};
    // The corners run around the perimeter, and index i means the same corner in the window,
    // front, back and projectors.
    const std::array<std::array<double, 2>, 4> corners{
        {{u_min, v_min}, {u_max, v_min}, {u_max, v_max}, {u_min, v_max}}};
    for (std::size_t i = 0; i < 4; ++i) g.window[i] = {corners[i][0], corners[i][1], 0};
    g.prp = p.prp;

    // A window corner moved along its projector to the depth n.
    const Vec3 prp = p.prp;
    const Vec4 cw{store((Extended(u_min) + u_max) / 2), store((Extended(v_min) + v_max) / 2), 0, 1};
    g.window_centre = {cw.x, cw.y, 0};
    const Vec4 dop = vector_difference(cw, homogeneous(prp));
    const auto at_depth = [&](const std::array<double, 2>& c, double n) {
        if (p.projection == Projection::Perspective) {
            // k is 0 at the PRP and 1 on the view plane, so prp.z must not be 0. With prp.z 28 and
            // n -28, k is 2 and a corner lies twice as far from the PRP's axis.
            const Extended k = divide(Extended(n) - prp.z, Extended(0) - prp.z);
            return Vec3{store(prp.x + (Extended(c[0]) - prp.x) * k), store(prp.y + (Extended(c[1]) - prp.y) * k), n};
        }
        // Dividing by dop.z makes the shift depend on the slope of the direction, not its length
        // or sign.
        const Extended k = divide(Extended(n), dop.z);
        return Vec3{store(c[0] + dop.x * k), store(c[1] + dop.y * k), n};
    };
    const double f = p.planes.front;
    const double b = p.planes.back;
    for (std::size_t i = 0; i < 4; ++i) {
        g.front[i] = at_depth(corners[i], f);
        g.back[i] = at_depth(corners[i], b);
    }
    // Including 0 makes the projectors span the view plane even when both clipping planes lie on
    // one side of it.
    const double highest = std::max({f, b, 0.0});
    const double lowest = std::min({f, b, 0.0});
    // At start-up, F 1 is about 27.28 from the PRP and B -29 about 57.28, so the projectors end at
    // -29.
    const double farthest =
        magnitude(Extended(highest) - prp.z) > magnitude(Extended(lowest) - prp.z) ? highest : lowest;
    for (std::size_t i = 0; i < 4; ++i) {
        g.projectors[i] = p.projection == Projection::Perspective
                              ? std::array<Vec3, 2>{g.prp, at_depth(corners[i], farthest)}
                              : std::array<Vec3, 2>{at_depth(corners[i], highest), at_depth(corners[i], lowest)};
    }
    return g;
}

CameraGeometry camera_geometry(const ViewParams& p)
{
    const ToWorld world{inverse_view_orientation(rotation_matrix(p.vpn, p.vup), p.vrp)};
    CameraGeometry g = view_reference_geometry(p);
    const auto to_world = [&](Vec3& q) { q = world(q.x, q.y, q.z); };
    // The view origin maps to the VRP itself; axis_length needs no change because rotation
    // preserves lengths.
    g.vrp = p.vrp;
    for_each_placed_point(g, to_world);
    return g;
}

std::array<Vec3, 8> canonical_view_volume()
{
    // The face at n = 0 comes first, then n = -1 in the same order, so corners i and i + 4 share
    // an edge.
    return {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}};
}

}  // namespace mirador
