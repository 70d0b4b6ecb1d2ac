// Liang-Barsky clipping of a homogeneous segment against the canonical volume
//   -w <= x <= w,  -w <= y <= w,  -w <= z <= 0
// before any division by w. Each boundary is p t <= q on P(t) = P0 + t (P1 - P0).
#pragma once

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

}  // namespace mirador
