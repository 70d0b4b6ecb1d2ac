// SPDX-License-Identifier: MIT
#include "viewing/stages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/numeric.h"
#include "viewing/camera_geometry.h"
#include "viewing/clipper.h"
#include "viewing/viewing.h"

namespace mirador {

namespace {

Vec3 point3(const Vec4& v) { return {v.x, v.y, v.z}; }

Vec3 along(const Vec3& a, const Vec3& b, double t)
{
    return {store(Extended(t) * (Extended(b.x) - a.x) + a.x), store(Extended(t) * (Extended(b.y) - a.y) + a.y),
            store(Extended(t) * (Extended(b.z) - a.z) + a.z)};
}

// The four corners of a face and the next face's, as the 12 edges of a box.
void box_edges(const std::array<Vec3, 4>& near, const std::array<Vec3, 4>& far, SegmentKind kind,
               std::vector<StageSegment>& out)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back({near[i], near[(i + 1) % 4], kind, 0});
        out.push_back({far[i], far[(i + 1) % 4], kind, 0});
        out.push_back({near[i], far[i], kind, 0});
    }
}

// The pieces of edge `e` between its ends a and b (in any coordinates that
// are linear in the clipper's t), split where the clipper cut it.
void split_edge(const TracedEdge& e, const Vec3& a, const Vec3& b, std::vector<StageSegment>& out)
{
    const EdgeOutcome& o = e.outcome;
    const std::int32_t n = o.number;
    switch (o.fate) {
    case EdgeFate::Skipped: return;
    case EdgeFate::Inside: out.push_back({a, b, SegmentKind::Model, n}); return;
    case EdgeFate::Rejected: out.push_back({a, b, SegmentKind::ClippedAway, n}); return;
    case EdgeFate::Clipped: break;
    }
    const double te = o.clip.t_enter;
    const double tl = o.clip.t_leave;
    const Vec3 enter = te > 0.0 ? along(a, b, te) : a;
    const Vec3 leave = tl < 1.0 ? along(a, b, tl) : b;
    if (te > 0.0) out.push_back({a, enter, SegmentKind::ClippedAway, n});
    out.push_back({enter, leave, SegmentKind::Model, n});
    if (tl < 1.0) out.push_back({leave, b, SegmentKind::ClippedAway, n});
}

}  // namespace

std::vector<StageSegment> world_stage(const ViewParams& camera, const WireModel& model, const Trace& trace)
{
    std::vector<StageSegment> out;
    const int vertices = std::clamp<std::int32_t>(model.vertex_count, 0, kMaxVertices);
    const int edges = std::clamp<std::int32_t>(model.edge_count, 0, kMaxEdges);
    for (int i = 0; i < edges; ++i) {
        const Edge e = model.edges[static_cast<std::size_t>(i)];
        if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) continue;
        const Vec3 a = point3(model.vertices[e.from - 1u]);
        const Vec3 b = point3(model.vertices[e.to - 1u]);
        const auto traced = std::find_if(trace.edges.begin(), trace.edges.end(),
                                         [&](const TracedEdge& t) { return t.outcome.number == i + 1; });
        if (traced == trace.edges.end()) {
            out.push_back({a, b, SegmentKind::Model, i + 1});
        } else {
            split_edge(*traced, a, b, out);
        }
    }

    const CameraGeometry g = camera_geometry(camera);
    // The volume first and the axes last, so that the axes, lying in the
    // view plane with the window, stay in sight on top of it.
    box_edges(g.front, g.back, SegmentKind::ViewVolume, out);
    for (const auto& p : g.projectors) out.push_back({p[0], p[1], SegmentKind::Projector, 0});
    for (std::size_t i = 0; i < 4; ++i) out.push_back({g.window[i], g.window[(i + 1) % 4], SegmentKind::Window, 0});
    const SegmentKind axes[] = {SegmentKind::AxisU, SegmentKind::AxisV, SegmentKind::AxisN};
    for (std::size_t i = 0; i < 3; ++i) out.push_back({g.vrp, g.axis_ends[i], axes[i], 0});
    return out;
}

namespace {

// Homogeneous points to and from the clipper's volume scaled to the box
// |x|, |y| <= 4w, -4.5w <= z <= 3.5w; the factors are powers of two.
Vec4 shrink(const Vec4& p) { return {p.x / 4, p.y / 4, store((Extended(p.z) - Extended(3.5) * p.w) / 8), p.w}; }
Vec4 grow(const Vec4& p) { return {p.x * 4, p.y * 4, store(Extended(p.z) * 8 + Extended(3.5) * p.w), p.w}; }

// The piece of a homogeneous segment inside that box, divided by w; false if
// nothing of it is there or it degenerates to the homogeneous origin.
bool dehomogenized(const Vec4& a, const Vec4& b, Vec3& from, Vec3& to)
{
    try {
        const auto kept = clip_line({shrink(a), shrink(b)});
        if (!kept) return false;
        const auto divided = [](const Vec4& q) {
            return Vec3{store(divide(q.x, q.w)), store(divide(q.y, q.w)), store(divide(q.z, q.w))};
        };
        from = divided(grow(kept->p0));
        to = divided(grow(kept->p1));
        return true;
    } catch (const FloatFault&) {
        return false;
    }
}

}  // namespace

std::vector<StageSegment> normalized_stage(const Trace& trace)
{
    std::vector<StageSegment> out;
    const auto c = canonical_view_volume();
    box_edges({c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]}, SegmentKind::CanonicalVolume, out);
    for (const TracedEdge& e : trace.edges) {
        const EdgeOutcome& o = e.outcome;
        if (o.fate == EdgeFate::Skipped) continue;
        const auto piece = [&](const Vec4& a, const Vec4& b, SegmentKind kind) {
            Vec3 from;
            Vec3 to;
            if (dehomogenized(a, b, from, to)) out.push_back({from, to, kind, o.number});
        };
        if (!o.visible) {
            piece(o.input.p0, o.input.p1, SegmentKind::ClippedAway);
            continue;
        }
        if (o.clip.t_enter > 0.0) piece(o.input.p0, o.visible->p0, SegmentKind::ClippedAway);
        piece(o.visible->p0, o.visible->p1, SegmentKind::Model);
        if (o.clip.t_leave < 1.0) piece(o.visible->p1, o.input.p1, SegmentKind::ClippedAway);
    }
    return out;
}

ViewParams stage_camera(const std::vector<StageSegment>& segments, const StageView& view,
                        DeviceViewport viewport, bool fit_canonical)
{
    Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3 hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const auto extend = [&](const Vec3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    if (fit_canonical) {
        for (const Vec3& p : canonical_view_volume()) extend(p);
    } else {
        for (const StageSegment& s : segments) {
            extend(s.from);
            extend(s.to);
        }
    }
    if (lo.x > hi.x) lo = hi = {0, 0, 0};
    // Half the box's diagonal, in halves so that no sum overflows.
    const double hx = hi.x / 2 - lo.x / 2;
    const double hy = hi.y / 2 - lo.y / 2;
    const double hz = hi.z / 2 - lo.z / 2;
    double radius = std::hypot(hx, hy, hz) * 1.1;
    if (!(radius > 1e-300) || !std::isfinite(radius)) radius = 1;
    const double zoom = std::clamp(view.zoom, 1e-3, 1e3);

    const double az = view.azimuth * std::numbers::pi / 180;
    const double el = std::clamp(view.elevation, -89.0, 89.0) * std::numbers::pi / 180;
    ViewParams c;
    c.projection = Projection::Parallel;
    c.vrp = {lo.x / 2 + hi.x / 2, lo.y / 2 + hi.y / 2, lo.z / 2 + hi.z / 2};
    c.vpn = {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)};
    c.vup = {0, 1, 0};
    c.prp = {0, 0, radius};
    const double w = std::max(1, viewport.x_max - viewport.x_min);
    const double h = std::max(1, viewport.y_max - viewport.y_min);
    const double half_u = radius / zoom * std::max(1.0, w / h);
    const double half_v = radius / zoom * std::max(1.0, h / w);
    c.window = {-half_u, half_u, -half_v, half_v};
    c.planes = {radius, -radius};
    c.viewport = viewport;
    return c;
}

namespace {

// Hands each drawn edge of one batch to the target with its segment's kind.
class BatchSurface : public Surface {
public:
    BatchSurface(StageTarget& target, const StageSegment* batch) : target_(target), batch_(batch) {}
    void begin_edge(std::int32_t number) override { current_ = &batch_[number - 1]; }
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override
    {
        if (current_) target_.stage_line(current_->kind, current_->edge, from_, p);
    }
    std::int32_t client_height() const override { return target_.client_height(); }

private:
    StageTarget& target_;
    const StageSegment* batch_;
    const StageSegment* current_ = nullptr;
    Pixel from_;
};

}  // namespace

void draw_stage(const ViewParams& camera, const std::vector<StageSegment>& segments, StageTarget& target)
{
    const Matrix4 view_orientation = view_orientation_matrix(camera.vrp, camera.vpn, camera.vup);
    const Matrix4 normalizing = normalizing_matrix(camera.projection, camera.prp, camera.window, camera.planes);
    constexpr std::size_t kBatch = kMaxVertices / 2;
    WireModel batch;
    for (std::size_t start = 0; start < segments.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, segments.size() - start);
        batch.vertex_count = static_cast<std::int32_t>(2 * count);
        batch.edge_count = static_cast<std::int32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            const StageSegment& s = segments[start + i];
            batch.vertices[2 * i] = homogeneous(s.from);
            batch.vertices[2 * i + 1] = homogeneous(s.to);
            batch.edges[i] = {static_cast<std::uint8_t>(2 * i + 1), static_cast<std::uint8_t>(2 * i + 2)};
        }
        BatchSurface surface(target, segments.data() + start);
        render_scene(view_orientation, normalizing, batch, camera.viewport, surface);
    }
}

}  // namespace mirador
