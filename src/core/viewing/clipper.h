// SPDX-License-Identifier: MIT
// Liang-Barsky clipping of a homogeneous segment against the canonical volume
//   -w <= x <= w,  -w <= y <= w,  -w <= z <= 0
// before any division by w. Each boundary is p t <= q on P(t) = P0 + t (P1 - P0).
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/vec.h"

namespace mirador {

struct Segment {
    Vec4 p0;  // the near end
    Vec4 p1;  // the far end
    friend bool operator==(const Segment&, const Segment&) = default;
};

// Tests one boundary p t <= q against [t_enter, t_leave] and narrows it.
// False means the segment is rejected.
bool clip_t(double p, double q, double& t_enter, double& t_leave);

// The visible piece of the segment, or nothing. An end whose bound did not
// move comes back bit for bit. The only fault is an overflow on extreme input.
std::optional<Segment> clip_line(const Segment& segment);

// The six boundaries in the order they are tested.
enum class Boundary : std::uint8_t {
    None,    // no boundary (a bound that never moved)
    Left,    // x = -w
    Right,   // x = w
    Bottom,  // y = -w
    Top,     // y = w
    Front,   // z = 0
    Back,    // z = -w
};

// How a clip went: the final bounds and the boundaries that last moved them,
// or the boundary whose test rejected the segment (the bounds then are those
// at the rejection).
struct ClipReport {
    double t_enter = 0.0;
    double t_leave = 1.0;
    Boundary enter_by = Boundary::None;
    Boundary leave_by = Boundary::None;
    Boundary rejected_by = Boundary::None;
    friend bool operator==(const ClipReport&, const ClipReport&) = default;
};

// clip_line with the same arithmetic and result, which also tells how it went.
std::optional<Segment> clip_line(const Segment& segment, ClipReport& report);

}  // namespace mirador
