// SPDX-License-Identifier: MIT
// The trace as readable text: every number in the shortest form that reads
// back to the same double, or as a hexadecimal float (exact).
#pragma once

#include <string>

#include "view_settings/view_params.h"
#include "viewing/trace.h"

namespace mirador {

enum class NumberForm { Shortest, Hexadecimal };

// 16, -0, 0.1, 1e+300; or 0x1p+4, -0x0p+0, 0x1.999999999999ap-4.
[[nodiscard]] std::string number_text(double value, NumberForm form);

// "(x y z w)".
[[nodiscard]] std::string point_text(const Vec4& p, NumberForm form);

// "translate_vrp T(-VRP)" and four rows, each "  a b c d".
[[nodiscard]] std::string matrix_text(const Matrix4& m, NumberForm form);

// The whole trace: the camera, each matrix, each vertex, each edge, and the
// fault, one item per line.
[[nodiscard]] std::string trace_text(const ViewParams& camera, const Trace& trace, NumberForm form);

// "invalid_operation", "division_by_zero", "overflow".
[[nodiscard]] const char* fault_kind_key(FaultKind kind) noexcept;

}  // namespace mirador
