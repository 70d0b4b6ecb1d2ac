#include "viewing/clipper.h"

#include "geometry/numeric.h"

namespace mirador {

bool clip_t(double p, double q, double& t_enter, double& t_leave)
{
    if (p < 0) {  // from the outer to the inner side as t grows
        const double t = store(Extended(q) / p);
        if (t > t_leave) return false;
        if (t > t_enter) t_enter = t;
        return true;
    }
    if (p > 0) {  // from the inner to the outer side
        const double t = store(Extended(q) / p);
        if (t < t_enter) return false;
        if (t < t_leave) t_leave = t;
        return true;
    }
    return !(q < 0);  // parallel to the boundary
}

std::optional<Segment> clip_line(const Segment& segment)
{
    const Vec4& a = segment.p0;
    const Vec4& c = segment.p1;
    double t_enter = 0.0;
    double t_leave = 1.0;

    const double dx = store(Extended(c.x) - a.x);
    const double dw = store(Extended(c.w) - a.w);
    // Left x = -w, then right x = w.
    if (!clip_t(store(-Extended(dx) - dw), store(Extended(a.x) + a.w), t_enter, t_leave)) return std::nullopt;
    if (!clip_t(store(Extended(dx) - dw), store(Extended(a.w) - a.x), t_enter, t_leave)) return std::nullopt;
    // Bottom y = -w, then top y = w.
    const double dy = store(Extended(c.y) - a.y);
    if (!clip_t(store(-Extended(dy) - dw), store(Extended(a.y) + a.w), t_enter, t_leave)) return std::nullopt;
    if (!clip_t(store(Extended(dy) - dw), store(Extended(a.w) - a.y), t_enter, t_leave)) return std::nullopt;
    // Front z = 0, then back z = -w.
    const double dz = store(Extended(c.z) - a.z);
    if (!clip_t(dz, -a.z, t_enter, t_leave)) return std::nullopt;
    if (!clip_t(store(-Extended(dz) - dw), store(Extended(a.w) + a.z), t_enter, t_leave)) return std::nullopt;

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

}  // namespace mirador
