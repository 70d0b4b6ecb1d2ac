// The two matrices of the synthetic camera.
//
// The view orientation matrix carries world coordinates into view reference
// coordinates (u, v, n): origin at VRP, n along VPN, v along the part of VUP
// perpendicular to VPN, u = v x n. The normalizing matrix carries those into
// the canonical volume -w <= x <= w, -w <= y <= w, -w <= z <= 0, the front
// plane onto z = 0 and the back plane onto z = -w; for perspective it
// includes the perspective-to-parallel matrix, so one clipper serves both.
// Degenerate parameters raise the arithmetic fault of the first step that
// fails, in the order of computation written in viewing.cpp.
#pragma once

#include "geometry/matrix.h"
#include "geometry/vec.h"

namespace mirador {

// Rows 1-3 are the unit vectors of u, v and n: n = VPN/|VPN|,
// u = normalize(VUP x n), v = n x u.
Matrix4 rotation_matrix(Vec4 vpn, Vec4 vup);

// R T(-VRP): the rotation after the translation of VRP to the origin.
Matrix4 view_orientation_matrix(Vec3 vrp, Vec4 vpn, Vec4 vup);

// Parallel:    S(2/(umax-umin), 2/(vmax-vmin), 1/(F-B)) T(-CW, -F) SH
// Perspective: Mpp S(sx, sy, sz) SH T(-PRP)
// where CW is the window's centre and SH the shear that makes CW - PRP
// parallel to n; always formed as Mpp (S (T2 (SH T1))).
Matrix4 normalizing_matrix(bool parallel, Vec3 prp, double u_min, double u_max, double v_min,
                           double v_max, double f, double b);

}  // namespace mirador
