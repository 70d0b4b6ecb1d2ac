// SPDX-License-Identifier: MIT
#include "viewing/clipper.h"

#include <cstdint>

#include "geometry/numeric.h"

namespace mirador {

namespace {

// clip_t's body, inlined into the clipper's six tests.
[[gnu::always_inline]] inline bool clip_test(double p, double q, double& t_enter, double& t_leave)
{
    if (p < 0) {  // from the outer to the inner side as t grows
        const double t = stored_quotient(q, p);
        if (t > t_leave) return false;
        if (t > t_enter) t_enter = t;
        return true;
    }
    if (p > 0) {  // from the inner to the outer side
        const double t = stored_quotient(q, p);
        if (t < t_enter) return false;
        if (t < t_leave) t_leave = t;
        return true;
    }
    return !(q < 0);  // parallel to the boundary
}

// Whether q / p is finite however it rounds: q finite, p normal, and q's
// exponent at most 1000 above p's, so that |q / p| < 2^1001.
[[gnu::always_inline]] inline bool quotient_finite(double q, double p)
{
    const auto biased = [](double x) {
        return static_cast<int>(__builtin_bit_cast(std::uint64_t, x) >> 52 & 0x7ff);
    };
    const int eq = biased(q), ep = biased(p);
    return eq != 0x7ff && ep != 0 && ep != 0x7ff && eq - ep <= 1000;
}

// clip_test within the clipper's own bounds, 0 <= t_enter <= t_leave <= 1:
// where the end points' side of the boundary already tells that the
// crossing lies outside [0, 1] (at or before 0 as the segment comes in, at
// or after 1 as it goes out) and the quotient cannot overflow, it would move
// neither bound, and it is not computed. Rounding keeps a quotient of signs
// q >= 0 > p at or below 0, and one of q >= p > 0 at or above 1.
[[gnu::always_inline]] inline bool clip_test_in_unit(double p, double q, double& t_enter, double& t_leave)
{
    if ((p < 0 ? q >= 0 : p > 0 && q >= p) && quotient_finite(q, p)) return true;
    return clip_test(p, q, t_enter, t_leave);
}

}  // namespace

bool clip_t(double p, double q, double& t_enter, double& t_leave) { return clip_test(p, q, t_enter, t_leave); }

namespace {

// Both clip_line overloads run this one body; without a report the notes
// compile away, so the arithmetic of the two is the same by construction.
template <bool Reporting>
struct Notes {
    ClipReport* report = nullptr;

    bool test(double p, double q, double& t_enter, double& t_leave, [[maybe_unused]] Boundary boundary)
    {
        if constexpr (!Reporting) {
            return clip_test_in_unit(p, q, t_enter, t_leave);
        } else {
            const double enter = t_enter;
            const double leave = t_leave;
            const bool kept = clip_test_in_unit(p, q, t_enter, t_leave);
            if (!kept) report->rejected_by = boundary;
            if (t_enter != enter) report->enter_by = boundary;
            if (t_leave != leave) report->leave_by = boundary;
            report->t_enter = t_enter;
            report->t_leave = t_leave;
            return kept;
        }
    }
};

template <bool Reporting>
std::optional<Segment> clip(const Segment& segment, Notes<Reporting> notes)
{
    const Vec4& a = segment.p0;
    const Vec4& c = segment.p1;
    double t_enter = 0.0;
    double t_leave = 1.0;
    using enum Boundary;

    // Every difference and sum here is of two doubles: stored_sum, which
    // is store(Extended(x) + y) (x - y is x + -y, zeros' signs and all).
    const double dx = stored_sum(c.x, -a.x);
    const double dw = stored_sum(c.w, -a.w);
    // Left x = -w, then right x = w.
    if (!notes.test(stored_sum(-dx, -dw), stored_sum(a.x, a.w), t_enter, t_leave, Left)) return std::nullopt;
    if (!notes.test(stored_sum(dx, -dw), stored_sum(a.w, -a.x), t_enter, t_leave, Right)) return std::nullopt;
    // Bottom y = -w, then top y = w.
    const double dy = stored_sum(c.y, -a.y);
    if (!notes.test(stored_sum(-dy, -dw), stored_sum(a.y, a.w), t_enter, t_leave, Bottom)) return std::nullopt;
    if (!notes.test(stored_sum(dy, -dw), stored_sum(a.w, -a.y), t_enter, t_leave, Top)) return std::nullopt;
    // Front z = 0, then back z = -w.
    const double dz = stored_sum(c.z, -a.z);
    if (!notes.test(dz, -a.z, t_enter, t_leave, Front)) return std::nullopt;
    if (!notes.test(stored_sum(-dz, -dw), stored_sum(a.w, a.z), t_enter, t_leave, Back)) return std::nullopt;

    // Both moved ends come from the input near end; an end whose bound did not
    // move keeps its input bit for bit.
    Segment out = segment;
    const auto along = [&](double t) {
        return Vec4{store(Extended(t) * dx + a.x), store(Extended(t) * dy + a.y), store(Extended(t) * dz + a.z),
                    store(Extended(t) * dw + a.w)};
    };
    if (t_leave < 1.0) out.p1 = along(t_leave);
    if (t_enter > 0.0) out.p0 = along(t_enter);
    return out;
}

}  // namespace

std::optional<Segment> clip_line(const Segment& segment) { return clip(segment, Notes<false>{}); }

std::optional<Segment> clip_line(const Segment& segment, ClipReport& report)
{
    report = ClipReport{};
    return clip(segment, Notes<true>{&report});
}

}  // namespace mirador
