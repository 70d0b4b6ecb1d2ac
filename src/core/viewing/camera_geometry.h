// SPDX-License-Identifier: MIT
// The synthetic camera as geometry in world coordinates, and the canonical
// view volume, for drawing them beside the model.
//
// Every point is computed in view reference coordinates (u, v, n) first and
// then carried to world coordinates by the inverse of the view orientation:
// R is orthonormal, so its inverse is its transpose, followed by the
// translation by VRP. With R = rotation_matrix(VPN, VUP) as the drawing forms
// it, the world point of (u, v, n) is, for each axis k = x, y, z,
//   world.k = store(((R[0][k] u + R[1][k] v) + R[2][k] n) + VRP.k)
// in extended precision, rounded once: transform_vertices with
// inverse_view_orientation(). The (u, v, n) of each point, each coordinate
// rounded once (intermediates extended, never rounded on their own):
//   axes      VRP + L u, VRP + L v, VRP + L n: (L,0,0), (0,L,0), (0,0,L) with
//             L = max(|u-max - u-min|, |v-max - v-min|) / 2
//   window    corners (u-min, v-min, 0), (u-max, v-min, 0), (u-max, v-max, 0),
//             (u-min, v-max, 0), in that order everywhere below
//   PRP       (PRP.x, PRP.y, PRP.z)
//   CW        ((u-min + u-max) / 2, (v-min + v-max) / 2, 0)
//   volume    each window corner (cu, cv) moved to the depth n = F and n = B
//             along its projector:
//     perspective  k = (n - PRP.z) / (0 - PRP.z);
//                  u = PRP.x + (cu - PRP.x) k, v = PRP.y + (cv - PRP.y) k
//     parallel     DOP = (CW.x - PRP.x, CW.y - PRP.y, -PRP.z) rounded as the
//                  normalizing matrix rounds it, CW.x = (u-min + u-max) / 2;
//                  u = cu + DOP.x (n / DOP.z), v = cv + DOP.y (n / DOP.z)
//   projectors through the window's corners, in perspective from PRP to the
//             corner moved to the depth among F, B and 0 farthest from PRP.z;
//             in parallel from the corner at the largest of F, B and 0 to the
//             corner at the smallest
// PRP.z = 0 divides by zero (the drawing faults there too): FloatFault.
#pragma once

#include <array>

#include "geometry/matrix.h"
#include "geometry/vec.h"
#include "view_settings/view_params.h"

namespace mirador {

struct CameraGeometry {
    Vec3 vrp;
    double axis_length = 0;
    std::array<Vec3, 3> axis_ends;  // u, v, n
    std::array<Vec3, 4> window;
    Vec3 prp;
    Vec3 window_centre;         // CW, where the direction of projection points from PRP
    std::array<Vec3, 4> front;  // the view volume's corners on n = F
    std::array<Vec3, 4> back;   // and on n = B
    std::array<std::array<Vec3, 2>, 4> projectors;
};

// Calls f on every point of g but VRP, the origin the others are placed from:
// the axis ends, the window, its centre, PRP, the volume's corners and the
// projectors' ends.
template <class F>
void for_each_placed_point(CameraGeometry& g, F&& f)
{
    for (Vec3& q : g.axis_ends) f(q);
    for (Vec3& q : g.window) f(q);
    f(g.window_centre);
    f(g.prp);
    for (Vec3& q : g.front) f(q);
    for (Vec3& q : g.back) f(q);
    for (auto& projector : g.projectors) {
        for (Vec3& q : projector) f(q);
    }
}

// T(VRP) R^T for the rotation R: its rows are R's columns, its column 4 is VRP.
[[nodiscard]] Matrix4 inverse_view_orientation(const Matrix4& rotation, Vec3 vrp);

[[nodiscard]] CameraGeometry camera_geometry(const ViewParams& params);

// The same parts in view reference coordinates: each point's (u, v, n) as
// above, before it is carried to the world (VRP is the origin).
[[nodiscard]] CameraGeometry view_reference_geometry(const ViewParams& params);

// The canonical view volume -1 <= x, y <= 1, -1 <= z <= 0 (after the division
// by w, in both projections): the corners of z = 0 and then of z = -1, each
// in the order (-1,-1), (1,-1), (1,1), (-1,1).
[[nodiscard]] std::array<Vec3, 8> canonical_view_volume();

}  // namespace mirador
