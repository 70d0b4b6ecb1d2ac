// SPDX-License-Identifier: MIT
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
#include "view_settings/view_params.h"

namespace mirador {

class DrawingObserver;  // viewing/trace.h; each function below tells it the
                        // factors and products it forms, if one is given

// Rows 1-3 are the unit vectors of u, v and n: n = VPN/|VPN|,
// u = normalize(VUP x n), v = n x u.
[[nodiscard]] Matrix4 rotation_matrix(Vec3 vpn, Vec3 vup);

// R T(-VRP): the rotation after the translation of VRP to the origin.
[[nodiscard]] Matrix4 view_orientation_matrix(Vec3 vrp, Vec3 vpn, Vec3 vup,
                                              DrawingObserver* observer = nullptr);
// The same with R formed already (rotation_matrix(VPN, VUP)).
[[nodiscard]] Matrix4 view_orientation_matrix(Vec3 vrp, const Matrix4& rotation);

// Parallel:    S(2/(umax-umin), 2/(vmax-vmin), 1/(F-B)) T(-CW, -F) SH
// Perspective: Mpp S(sx, sy, sz) SH T(-PRP)
// where CW is the window's centre and SH the shear that makes CW - PRP
// parallel to n; always formed as Mpp (S (T2 (SH T1))).
[[nodiscard]] Matrix4 normalizing_matrix(Projection projection, Vec3 prp, ViewWindow window,
                                         ClipPlanes planes, DrawingObserver* observer = nullptr);

}  // namespace mirador
