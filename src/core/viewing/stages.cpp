// SPDX-License-Identifier: MIT
#include "viewing/stages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/failure.h"
#include "geometry/numeric.h"
#include "viewing/camera_geometry.h"
#include "viewing/clipper.h"
#include "viewing/viewing.h"

namespace mirador {

namespace {

// Builds line pictures of the viewing pipeline and the observer cameras that look at them. Stage
// functions turn a camera, a model and a trace into segments and labels, cutting each traced edge
// at the clipper's parameters. The camera functions reduce those points to a box and fit a
// parallel camera round it. draw_stage and place_labels then feed the result back through
// render_scene in small batches, with surfaces that map batch edge numbers to the segment or label
// they came from. Steps before the scaling share one observer, so their boxes are merged before
// the fit.
Vec3 point3(const Vec4& v) { return {v.x, v.y, v.z}; }

// The difference, product and sum stay in Extended, and store is applied once to each coordinate.
// From x = 2 to x = 6 at t = 0.25 the result is 0.25 * 4 + 2 = 3.
Vec3 along(const Vec3& a, const Vec3& b, double t)
{
    return {store(Extended(t) * (Extended(b.x) - a.x) + a.x), store(Extended(t) * (Extended(b.y) - a.y) + a.y),
            store(Extended(t) * (Extended(b.z) - a.z) + a.z)};
}

// The four corners of a face and the next face's, as the 12 edges of a box.
void box_edges(const std::array<Vec3, 4>& near, const std::array<Vec3, 4>& far, SegmentKind kind,
               std::vector<StageSegment>& out)
{
    // Corner i of one face must match corner i of the other, since the third segment joins them.
    // At i = 3 the index wraps to corner 0 and closes both faces. Edge number 0 marks all twelve
    // as camera parts, not model edges.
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
    // Only a Clipped edge goes on to the cutting below. An Inside or Rejected edge stays whole,
    // and a Skipped one leaves no segment at all.
    switch (o.fate) {
    case EdgeFate::Skipped: return;
    case EdgeFate::Inside: out.push_back({a, b, SegmentKind::Model, n}); return;
    case EdgeFate::Rejected: out.push_back({a, b, SegmentKind::ClippedAway, n}); return;
    case EdgeFate::Clipped: break;
    }
    const double te = o.clip.t_enter;
    const double tl = o.clip.t_leave;
    // An end the clipper did not move is taken as it is, so no rounding shifts it. With t_enter
    // 0.25, t_leave 0.75 and x running from 0 to 8, the pieces are 0 to 2 clipped away, 2 to 6
    // kept and 6 to 8 clipped away.
    const Vec3 enter = te > 0.0 ? along(a, b, te) : a;
    const Vec3 leave = tl < 1.0 ? along(a, b, tl) : b;
    if (te > 0.0) out.push_back({a, enter, SegmentKind::ClippedAway, n});
    out.push_back({enter, leave, SegmentKind::Model, n});
    if (tl < 1.0) out.push_back({leave, b, SegmentKind::ClippedAway, n});
}

}  // namespace

// Walks the model's own edge list and looks up each edge's outcome in the trace by number, so an
// edge without an outcome still appears. Camera parts follow the model, because the order of the
// vector is the order of drawing.
std::vector<StageSegment> world_stage(const ViewParams& camera, const WireModel& model, const Trace& trace)
{
    std::vector<StageSegment> out;
    // A negative count becomes 0 and an excessive one the maximum, so the loop and the vertex
    // check below never go past kMaxEdges and kMaxVertices.
    const int vertices = std::clamp<std::int32_t>(model.vertex_count, 0, kMaxVertices);
    const int edges = std::clamp<std::int32_t>(model.edge_count, 0, kMaxEdges);
    for (int i = 0; i < edges; ++i) {
        const Edge e = model.edges[static_cast<std::size_t>(i)];
        // Vertex numbers start at 1. This test must come before the lookups, since number 0 minus
        // 1u would wrap round to a huge index.
        if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) continue;
        const Vec3 a = point3(model.vertices[e.from - 1u]);
        const Vec3 b = point3(model.vertices[e.to - 1u]);
        // Trace entries are matched by edge number and not by position, as the trace may hold
        // fewer edges than the model. Outcome numbers start at 1, hence i + 1.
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
    // A floating-point fault in the clipping or the division drops this one piece and lets the
    // rest of the picture go on. `from` may already be written when `to` faults, so the outputs
    // count only when the result is true.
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

// Works from the trace alone, so a model edge without an entry there does not appear. The volume
// goes in first and the model's pieces are drawn over it.
std::vector<StageSegment> normalized_stage(const Trace& trace)
{
    std::vector<StageSegment> out;
    const auto c = canonical_view_volume();
    // The first four corners form one face and the last four the other, with corner i opposite
    // corner i + 4, as box_edges needs.
    box_edges({c[0], c[1], c[2], c[3]}, {c[4], c[5], c[6], c[7]}, SegmentKind::CanonicalVolume, out);
    for (const TracedEdge& e : trace.edges) {
        const EdgeOutcome& o = e.outcome;
        if (o.fate == EdgeFate::Skipped) continue;
        const auto piece = [&](const Vec4& a, const Vec4& b, SegmentKind kind) {
            Vec3 from;
            Vec3 to;
            // A piece that has nothing inside the wider box adds no segment, so an edge may yield
            // fewer pieces here than in world_stage.
            if (dehomogenized(a, b, from, to)) out.push_back({from, to, kind, o.number});
        };
        // Without a visible part the whole input segment was removed. The test also guards the
        // dereferences of o.visible below.
        if (!o.visible) {
            piece(o.input.p0, o.input.p1, SegmentKind::ClippedAway);
            continue;
        }
        // The removed pieces end at the clipper's own visible end points, so they meet the kept
        // piece without computing the cut a second time.
        if (o.clip.t_enter > 0.0) piece(o.input.p0, o.visible->p0, SegmentKind::ClippedAway);
        piece(o.visible->p0, o.visible->p1, SegmentKind::Model);
        if (o.clip.t_leave < 1.0) piece(o.visible->p1, o.input.p1, SegmentKind::ClippedAway);
    }
    return out;
}

namespace {

// Starts inside out, so the first point extended sets both corners. A box that got no point keeps
// lo.x > hi.x, which is how checked and box_camera recognise an empty one.
struct Box {
    Vec3 lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3 hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void extend(const Vec3& p)
    {
        // The running bound is the first argument of min and max, so a NaN coordinate compares
        // false and leaves the bound unchanged. Swapping the arguments would let NaN into the box.
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

// How an observer holds its box: within the sphere round it (whatever
// the direction), or within the box's outline seen from its direction.
enum class Fit { Sphere, Outline };

ViewParams box_camera(Box box, const StageView& view, DeviceViewport viewport, Fit fit = Fit::Sphere);

// The box of a step's segments and labels; throws for points so large that
// no observer can hold them.
Box step_box(const StepStage& stage);
// `box`, or that failure.
Box checked(Box box);

}  // namespace

// With fit_canonical only the canonical volume's corners are measured and `segments` is not read,
// so the observer stays the same whatever the model is. The box does not pass through checked
// here, so no size Failure is raised.
ViewParams stage_camera(const std::vector<StageSegment>& segments, const StageView& view,
                        DeviceViewport viewport, bool fit_canonical)
{
    Box box;
    if (fit_canonical) {
        for (const Vec3& p : canonical_view_volume()) box.extend(p);
    } else {
        for (const StageSegment& s : segments) {
            box.extend(s.from);
            box.extend(s.to);
        }
    }
    return box_camera(box, view, viewport);
}

// Uses the sphere fit, so the window's size does not change as the view turns round the stage.
ViewParams step_camera(const StepStage& stage, const StageView& view, DeviceViewport viewport)
{
    return box_camera(step_box(stage), view, viewport);
}

namespace {

Box step_box(const StepStage& stage)
{
    Box box;
    for (const StageSegment& s : stage.segments) {
        box.extend(s.from);
        box.extend(s.to);
    }
    for (const StageLabel& l : stage.labels) box.extend(l.at);
    return checked(box);
}

Box checked(Box box)
{
    // A box beyond the doubles' range would be fitted by a camera that cuts
    // it: such a step is not drawn.
    const auto finite = [](const Vec3& p) {
        // The corner's distance from the origin, times 1.25, must still be a finite double. If
        // both corners pass, half the diagonal is at most 0.8 of the largest double, and
        // box_camera's factor of 1.1 cannot overflow it.
        return std::isfinite(p.x / 2) && std::isfinite(p.y / 2) && std::isfinite(p.z / 2) &&
               std::isfinite(std::hypot(p.x / 2, p.y / 2, p.z / 2) * 2.5);
    };
    // An empty box has infinite corners but is let through, because box_camera puts a point at the
    // origin in its place.
    if (box.lo.x <= box.hi.x && (!finite(box.lo) || !finite(box.hi))) {
        throw Failure("the stage's points are too large to draw");
    }
    return box;
}

// Centres a parallel camera on the box, with the direction taken from the view's angles. Sphere
// sizes the window from the half diagonal, whatever the direction. Outline sizes it from the box's
// extent along u and v, which is tighter but holds for this direction only.
ViewParams box_camera(Box box, const StageView& view, DeviceViewport viewport, Fit fit)
{
    Vec3 lo = box.lo;
    Vec3 hi = box.hi;
    if (lo.x > hi.x) lo = hi = {0, 0, 0};
    // Half the box's diagonal, in halves so that no sum overflows.
    const double hx = hi.x / 2 - lo.x / 2;
    const double hy = hi.y / 2 - lo.y / 2;
    const double hz = hi.z / 2 - lo.z / 2;
    // The margin is a tenth of the half diagonal. A box of side 2 has half sides of 1, so the
    // radius is 1.732 * 1.1, about 1.905.
    double radius = std::hypot(hx, hy, hz) * 1.1;
    // Written as a negation so that NaN is caught too. A single point has radius 0, which would
    // give an empty window and coinciding planes, so it gets radius 1.
    if (!(radius > 1e-300) || !std::isfinite(radius)) radius = 1;
    const double zoom = std::clamp(view.zoom, 1e-3, 1e3);

    const double az = view.azimuth * std::numbers::pi / 180;
    // Held short of 90 degrees because there the view direction would be parallel to VUP and u =
    // VUP x n would vanish.
    const double el = std::clamp(view.elevation, -89.0, 89.0) * std::numbers::pi / 180;
    ViewParams c;
    c.projection = Projection::Parallel;
    c.vrp = {lo.x / 2 + hi.x / 2, lo.y / 2 + hi.y / 2, lo.z / 2 + hi.z / 2};
    // Azimuth 0 and elevation 0 give (0, 0, 1), so the observer looks along -z. Azimuth 90 gives
    // (1, 0, 0).
    c.vpn = {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)};
    c.vup = {0, 1, 0};
    // PRP lies on the n axis and the window is symmetric about it, so the direction of projection
    // runs straight along n and the view is not oblique.
    c.prp = {0, 0, radius};
    // At least 1, so that an empty or inverted viewport cannot cause a division by zero in the
    // ratios below.
    const double w = std::max(1, viewport.x_max - viewport.x_min);
    const double h = std::max(1, viewport.y_max - viewport.y_min);
    // The shorter side of the viewport gets the radius and the longer side proportionally more.
    // For 800 by 400 and radius 1, half_u is 2 and half_v is 1.
    double half_u = radius * std::max(1.0, w / h);
    double half_v = radius * std::max(1.0, h / w);
    if (fit == Fit::Outline) {
        // The box's corners seen along the observer's u = VUP x n and
        // v = n x u reach |u.x| hx + |u.y| hy + |u.z| hz from its centre
        // (and likewise along v), with a margin.
        const double sa = std::sin(az);
        const double ca = std::cos(az);
        const double se = std::sin(el);
        const double ce = std::cos(el);
        // A box seen edge-on can have no extent along u or v. This lower bound, tied to the
        // radius, keeps the window open then.
        const double floor = radius / 50;
        half_u = std::max(floor, (std::abs(ca) * hx + std::abs(sa) * hz) * 1.08);
        // ce needs no absolute value, since the elevation is held within 89 degrees and its cosine
        // is positive.
        half_v = std::max(floor, (std::abs(se * sa) * hx + ce * hy + std::abs(se * ca) * hz) * 1.08);
        // Only the side that is too short for the viewport's aspect grows, so the box stays
        // inside. With half_u 3, half_v 2 and a viewport of 800 by 400, 3 * 400 < 2 * 800, so
        // half_u becomes 2 * 800 / 400 = 4.
        if (half_u * h < half_v * w) {
            half_u = half_v * w / h;
        } else {
            half_v = half_u * h / w;
        }
    }
    // Zoom narrows the window but leaves the planes alone, so zooming in cuts at the sides and
    // never in depth.
    half_u /= zoom;
    half_v /= zoom;
    c.window = {-half_u, half_u, -half_v, half_v};
    // The radius exceeds the box's half diagonal, so these planes enclose the box from any
    // direction, in both fits.
    c.planes = {radius, -radius};
    c.viewport = viewport;
    return c;
}

}  // namespace

namespace {

// Hands each drawn edge of one batch to the target with its segment's kind.
class BatchSurface : public Surface {
public:
    BatchSurface(StageTarget& target, const StageSegment* batch) : target_(target), batch_(batch) {}
    // Edge numbers start at 1 within each batch, so number 1 is the batch's first segment. The
    // pointer reaches into the caller's segments, which must outlive the surface.
    void begin_edge(std::int32_t number) override { current_ = &batch_[number - 1]; }
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override
    {
        // A line before the first begin_edge has no segment and is ignored. from_ is not advanced
        // here, so each line starts at the latest move_to.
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

// The two matrices depend on the camera alone and are formed once for all batches. The observer,
// if given, goes to every batch's render_scene call.
void draw_stage(const ViewParams& camera, const std::vector<StageSegment>& segments, StageTarget& target,
                DrawingObserver* observer)
{
    const Matrix4 view_orientation = view_orientation_matrix(camera.vrp, camera.vpn, camera.vup);
    const Matrix4 normalizing = normalizing_matrix(camera.projection, camera.prp, camera.window, camera.planes);
    // Each segment takes two vertices of its own, so a batch holds half as many segments as a
    // model holds vertices.
    constexpr std::size_t kBatch = kMaxVertices / 2;
    WireModel batch;
    for (std::size_t start = 0; start < segments.size(); start += kBatch) {
        // The last batch takes what is left. With batches of 50, 120 segments go out as 50, 50 and
        // 20. The counts limit what is read, so entries left from a fuller batch do no harm.
        const std::size_t count = std::min(kBatch, segments.size() - start);
        batch.vertex_count = static_cast<std::int32_t>(2 * count);
        batch.edge_count = static_cast<std::int32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            const StageSegment& s = segments[start + i];
            batch.vertices[2 * i] = homogeneous(s.from);
            batch.vertices[2 * i + 1] = homogeneous(s.to);
            // Segment i uses vertices 2i + 1 and 2i + 2, numbered from 1: segment 0 has 1 and 2,
            // segment 49 has 99 and 100. The numbers are stored in a byte, so a larger batch must
            // still fit in one.
            batch.edges[i] = {static_cast<std::uint8_t>(2 * i + 1), static_cast<std::uint8_t>(2 * i + 2)};
        }
        // A new surface for each batch, based at the batch's first segment, because edge numbers
        // start again at 1.
        BatchSurface surface(target, segments.data() + start);
        render_scene(view_orientation, normalizing, batch, camera.viewport, surface, observer);
    }
}

}  // namespace mirador

namespace mirador {

std::vector<StageStep> stage_steps(Projection projection)
{
    std::vector<StageStep> out;
    for (const StageStepRow& row : kStageSteps) {
        // Filters the table in its own order. Perspective keeps seven steps, without
        // TranslateWindow. Parallel keeps six, without TranslatePrp and Canonical.
        if (projection == Projection::Perspective ? row.perspective : row.parallel) out.push_back(row.step);
    }
    return out;
}

namespace {

constexpr double kCanonicalAxisLength = 1.5;

// Turns a matrix the trace lacks into a Failure, which the steady observers catch to leave out a
// step. The result refers to what trace.find returned and is not a copy, so the trace must stay
// alive while it is used.
const Matrix4& needed(const Trace& trace, MatrixStep step)
{
    const Matrix4* m = trace.find(step);
    if (!m) throw Failure("the redraw ended before this step");
    return *m;
}

// Sends one point through transform_vertices. The result's w is dropped without a division, so
// this suits only affine matrices, which leave w at 1.
Vec3 transformed(const Matrix4& m, const Vec3& p)
{
    VertexArray in{};
    VertexArray out{};
    in[0] = homogeneous(p);
    transform_vertices(in, m, out, 1);
    return point3(out[0]);
}

// The middle of a face's corners 0 and 2, for its label.
Vec3 face_centre(const std::array<Vec3, 4>& face)
{
    return {store((Extended(face[0].x) + face[2].x) / 2), store((Extended(face[0].y) + face[2].y) / 2),
            store((Extended(face[0].z) + face[2].z) / 2)};
}

// The length of the frame's axes: the camera's axis length in the
// coordinates before S, and 1.5 (the canonical volume's size) after it.
double frame_axis_length(StageStep step, double camera_axis_length)
{
    return step == StageStep::Scale || step == StageStep::Canonical ? kCanonicalAxisLength : camera_axis_length;
}

// The canonical step: the normalized model, the canonical volume, the axes
// of the normalized coordinates and the faces' labels.
StepStage canonical_step(const Trace& trace)
{
    // The matrix itself is not used. The call is there to throw when the redraw ended before
    // normalizing, where otherwise a picture without the model would come back.
    needed(trace, MatrixStep::Normalizing);
    StepStage out;
    out.step = StageStep::Canonical;
    out.segments = normalized_stage(trace);
    const Vec3 origin{0, 0, 0};
    constexpr double l = kCanonicalAxisLength;
    out.segments.push_back({origin, {l, 0, 0}, SegmentKind::AxisX, 0});
    out.segments.push_back({origin, {0, l, 0}, SegmentKind::AxisY, 0});
    out.segments.push_back({origin, {0, 0, l}, SegmentKind::AxisZ, 0});
    // These are five labels against the eleven of the other steps, so between_steps finds no
    // correspondence between Canonical and its neighbour.
    out.labels = {{{l, 0, 0}, LabelKind::X}, {{0, l, 0}, LabelKind::Y},   {{0, 0, l}, LabelKind::Z},
                  {{0, 0, 0}, LabelKind::Front}, {{0, 0, -1}, LabelKind::Back}};
    return out;
}

}  // namespace

// The two world steps start from the model's vertices, and the later ones from the view reference
// points in the trace, with the product of the factors so far applied to them. The same rule is
// applied to the camera's parts, so model and camera stay aligned in every step.
StepStage step_stage(StageStep step, const ViewParams& camera, const WireModel& model, const Trace& trace)
{
    const StageStepRow& row = stage_step_row(step);
    if (row.points == StagePoints::Normalized) return canonical_step(trace);
    const bool in_world = row.points == StagePoints::World || row.points == StagePoints::TranslatedWorld;
    // After the world steps this matrix is not applied to any point, since from_world is called in
    // the world steps only. Looking it up still raises the Failure when the trace has no view
    // orientation.
    const Matrix4* world_matrix = row.points == StagePoints::TranslatedWorld ? &needed(trace, *row.matrix)
                                  : in_world ? nullptr
                                             : &needed(trace, MatrixStep::ViewOrientation);
    // Null at Rotate, so view reference points pass through unchanged. Shear, for one, uses the
    // product ShearT1, not its own factor, because it starts again from the Rotate points.
    const Matrix4* product = row.points == StagePoints::Product ? &needed(trace, *row.product) : nullptr;
    // A world point and a view reference point at this step.
    const auto from_world = [&](const Vec3& p) {
        const Vec3 q = world_matrix ? transformed(*world_matrix, p) : p;
        return product ? transformed(*product, q) : q;
    };
    const auto from_vrc = [&](const Vec3& p) { return product ? transformed(*product, p) : p; };

    StepStage out;
    out.step = step;
    std::vector<StageSegment>& segs = out.segments;

    // The model's pieces.
    const int vertices = std::clamp<std::int32_t>(model.vertex_count, 0, kMaxVertices);
    const int edges = std::clamp<std::int32_t>(model.edge_count, 0, kMaxEdges);
    // Empty when the trace has no view reference point for the vertex, and the edge is then left
    // out. The number must already be checked to be at least 1, as it is in the loop below.
    const auto vertex_at = [&](std::uint8_t number) -> std::optional<Vec3> {
        const Vec3 world = point3(model.vertices[number - 1u]);
        if (in_world) return from_world(world);
        const auto traced = std::find_if(trace.vertices.begin(), trace.vertices.end(),
                                         [&](const VertexStages& v) { return v.number == number; });
        if (traced == trace.vertices.end() || !traced->view_reference) return std::nullopt;
        return from_vrc(point3(*traced->view_reference));
    };
    for (int i = 0; i < edges; ++i) {
        const Edge e = model.edges[static_cast<std::size_t>(i)];
        if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) continue;
        const std::optional<Vec3> a = vertex_at(e.from);
        const std::optional<Vec3> b = vertex_at(e.to);
        if (!a || !b) continue;
        const auto traced = std::find_if(trace.edges.begin(), trace.edges.end(),
                                         [&](const TracedEdge& t) { return t.outcome.number == i + 1; });
        if (traced == trace.edges.end()) {
            segs.push_back({*a, *b, SegmentKind::Model, i + 1});
        } else {
            // The cut parameters are the same at every step, as they come from one trace, so an
            // edge splits into the same pieces each time. between_steps relies on this.
            split_edge(*traced, *a, *b, segs);
        }
    }

    // The camera's parts, at this step.
    CameraGeometry g = in_world ? camera_geometry(camera) : view_reference_geometry(camera);
    // Changes g in place, so everything that reads a point of g must come after the two calls
    // below.
    const auto move = [&](Vec3& p) { p = in_world ? from_world(p) : from_vrc(p); };
    move(g.vrp);
    for_each_placed_point(g, move);
    // The projectors first and the volume over them, so that in parallel
    // projection, where they run along the volume's edges, the edges stay
    // in sight; the axes last, on top of the window in the view plane.
    for (const auto& p : g.projectors) segs.push_back({p[0], p[1], SegmentKind::Projector, 0});
    box_edges(g.front, g.back, SegmentKind::ViewVolume, segs);
    segs.push_back({g.prp, g.window_centre, SegmentKind::Projection, 0});
    for (std::size_t i = 0; i < 4; ++i) segs.push_back({g.window[i], g.window[(i + 1) % 4], SegmentKind::Window, 0});
    // The frame: the axes of the step's own coordinates from their origin,
    // which stand still while the model and the camera move.
    const double l = frame_axis_length(step, g.axis_length);
    const std::array<Vec3, 3> world_ends{Vec3{l, 0, 0}, Vec3{0, l, 0}, Vec3{0, 0, l}};
    const Vec3 origin{0, 0, 0};
    const SegmentKind world_kinds[] = {SegmentKind::AxisX, SegmentKind::AxisY, SegmentKind::AxisZ};
    const LabelKind world_labels[] = {LabelKind::X, LabelKind::Y, LabelKind::Z};
    for (std::size_t i = 0; i < 3; ++i) segs.push_back({origin, world_ends[i], world_kinds[i], 0});
    const SegmentKind view_kinds[] = {SegmentKind::AxisU, SegmentKind::AxisV, SegmentKind::AxisN};
    for (std::size_t i = 0; i < 3; ++i) segs.push_back({g.vrp, g.axis_ends[i], view_kinds[i], 0});

    // between_steps compares the number of labels but not their kinds, so this order must stay the
    // same for every step that comes through here.
    out.labels = {{g.vrp, LabelKind::Vrp},           {g.prp, LabelKind::Prp},
                  {g.axis_ends[0], LabelKind::U},     {g.axis_ends[1], LabelKind::V},
                  {g.axis_ends[2], LabelKind::N},     {world_ends[0], world_labels[0]},
                  {world_ends[1], world_labels[1]},   {world_ends[2], world_labels[2]},
                  {face_centre(g.front), LabelKind::Front}, {face_centre(g.back), LabelKind::Back},
                  {g.window[3], LabelKind::Window}};
    return out;
}

// Matches segments by position, so both stages must list the same kinds and edge numbers in the
// same order. The checks come before the shortcuts for t, so stages that differ give an empty
// result even at t = 0 or t = 1.
std::optional<StepStage> between_steps(const StepStage& a, const StepStage& b, double t)
{
    if (a.segments.size() != b.segments.size() || a.labels.size() != b.labels.size()) return std::nullopt;
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        if (a.segments[i].kind != b.segments[i].kind || a.segments[i].edge != b.segments[i].edge) return std::nullopt;
    }
    if (t <= 0) return a;
    if (t >= 1) return b;
    const auto lerp = [t](const Vec3& p, const Vec3& q) {
        const auto one = [t](double x, double y) {
            const double v = x + t * (y - x);
            // y - x can overflow for huge coordinates of opposite sign, and the point then stays
            // where it is in `a`. In the plain case, 2 to 10 at t = 0.25 gives 4.
            return std::isfinite(v) ? v : x;
        };
        return Vec3{one(p.x, q.x), one(p.y, q.y), one(p.z, q.z)};
    };
    // Starting from `b` gives the result b's step, kinds and edge numbers. Only the coordinates
    // are replaced.
    StepStage out = b;
    for (std::size_t i = 0; i < out.segments.size(); ++i) {
        out.segments[i].from = lerp(a.segments[i].from, b.segments[i].from);
        out.segments[i].to = lerp(a.segments[i].to, b.segments[i].to);
    }
    for (std::size_t i = 0; i < out.labels.size(); ++i) out.labels[i].at = lerp(a.labels[i].at, b.labels[i].at);
    return out;
}

std::vector<StageStep> steady_steps(StageStep step, Projection projection)
{
    const auto scaled = [](StageStep s) { return s == StageStep::Scale || s == StageStep::Canonical; };
    std::vector<StageStep> out;
    for (const StageStep s : stage_steps(projection)) {
        // Keeps the steps on the same side of the scaling. In perspective, Shear gives Camera to
        // Shear and Scale gives Scale and Canonical, while in parallel Scale stands alone. A step
        // that is not in the projection still gets a group, but is not itself in it.
        if (scaled(s) == scaled(step)) out.push_back(s);
    }
    return out;
}

ViewParams steady_step_camera(StageStep step, const ViewParams& camera, const WireModel& model, const Trace& trace,
                              const StageView& view, DeviceViewport viewport)
{
    StepStage all = step_stage(step, camera, model, trace);
    // Done outside the try block, so that a Failure of `step` itself reaches the caller, while
    // those of the other steps are swallowed below.
    static_cast<void>(step_camera(all, view, viewport));  // the step's own failures first
    for (const StageStep other : steady_steps(step, camera.projection)) {
        if (other == step) continue;
        try {
            const StepStage stage = step_stage(other, camera, model, trace);
            // Tried before the points are merged, so a step too large to draw throws here and adds
            // nothing to `all`.
            static_cast<void>(step_camera(stage, view, viewport));
            all.segments.insert(all.segments.end(), stage.segments.begin(), stage.segments.end());
            all.labels.insert(all.labels.end(), stage.labels.begin(), stage.labels.end());
        } catch (const Failure&) {
            // A step the redraw did not reach, or one too large to draw,
            // leaves the others their observer.
        }
    }
    return box_camera(step_box(all), view, viewport, Fit::Outline);
}

namespace {

// The steady observers of `steps` (whole groups of steady_steps); `known`,
// when given, is the stage of `known_step`, formed already.
std::array<std::optional<ViewParams>, kStageStepCount> steady_cameras_of(const std::vector<StageStep>& steps,
                                                                        const ViewParams& camera,
                                                                        const WireModel& model, const Trace& trace,
                                                                        const StageView& view,
                                                                        DeviceViewport viewport,
                                                                        StageStep known_step = StageStep::Camera,
                                                                        const StepStage* known = nullptr)
{
    // The first pass forms each stage once and keeps just its box, and the second joins the boxes
    // group by group. Forming stages inside the second pass would repeat that work for every step
    // of a group.
    std::array<std::optional<Box>, kStageStepCount> boxes;
    for (const StageStep step : steps) {
        try {
            const Box box = known != nullptr && step == known_step
                                ? step_box(*known)
                                : step_box(step_stage(step, camera, model, trace));
            static_cast<void>(box_camera(box, view, viewport));
            boxes[static_cast<std::size_t>(step)] = box;
        } catch (const Failure&) {
        }
    }
    std::array<std::optional<ViewParams>, kStageStepCount> out;
    for (const StageStep step : steps) {
        // A step that could not be drawn gets no observer, even when others of its group did.
        if (!boxes[static_cast<std::size_t>(step)]) continue;
        Box all;
        for (const StageStep other : steady_steps(step, camera.projection)) {
            if (const auto& b = boxes[static_cast<std::size_t>(other)]) {
                // The two corners are enough, since the box of the boxes is the box of all their
                // points. The fit therefore equals that of steady_step_camera, which merges the
                // points themselves.
                all.extend(b->lo);
                all.extend(b->hi);
            }
        }
        try {
            // Checked again because the joined box can reach farther than each of its parts, as
            // when one step is long in x and another in y.
            out[static_cast<std::size_t>(step)] = box_camera(checked(all), view, viewport, Fit::Outline);
        } catch (const Failure&) {
        }
    }
    return out;
}

}  // namespace

std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(const ViewParams& camera,
                                                                          const WireModel& model, const Trace& trace,
                                                                          const StageView& view,
                                                                          DeviceViewport viewport)
{
    return steady_cameras_of(stage_steps(camera.projection), camera, model, trace, view, viewport);
}

std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(StageStep step, const ViewParams& camera,
                                                                          const WireModel& model, const Trace& trace,
                                                                          const StageView& view,
                                                                          DeviceViewport viewport)
{
    // Entries of steps outside this group stay empty, though those steps may well be drawable.
    return steady_cameras_of(steady_steps(step, camera.projection), camera, model, trace, view, viewport);
}

// `stage` must have been formed from the same camera, model and trace. This is not checked, and a
// mismatch would fit the whole group to the wrong box.
std::array<std::optional<ViewParams>, kStageStepCount> steady_step_cameras(StageStep step, const StepStage& stage,
                                                                          const ViewParams& camera,
                                                                          const WireModel& model, const Trace& trace,
                                                                          const StageView& view,
                                                                          DeviceViewport viewport)
{
    return steady_cameras_of(steady_steps(step, camera.projection), camera, model, trace, view, viewport, step, &stage);
}

ViewParams between_observers(const ViewParams& a, const ViewParams& b, double t)
{
    if (t <= 0) return a;
    if (t >= 1) return b;
    const auto one = [t](double x, double y) {
        const double v = x + t * (y - x);
        return std::isfinite(v) ? v : x;
    };
    // Direction, VUP, projection and viewport come from `b` unchanged, so the move is smooth only
    // between observers that share them. Window limits of -4 to 4 and -2 to 2 give -3 to 3 at t =
    // 0.5.
    ViewParams out = b;
    out.vrp = {one(a.vrp.x, b.vrp.x), one(a.vrp.y, b.vrp.y), one(a.vrp.z, b.vrp.z)};
    out.prp = {one(a.prp.x, b.prp.x), one(a.prp.y, b.prp.y), one(a.prp.z, b.prp.z)};
    out.window = {one(a.window.u_min, b.window.u_min), one(a.window.u_max, b.window.u_max),
                  one(a.window.v_min, b.window.v_min), one(a.window.v_max, b.window.v_max)};
    out.planes = {one(a.planes.front, b.planes.front), one(a.planes.back, b.planes.back)};
    return out;
}

// A point moving in a straight line between two places in a box never leaves that box, so one fit
// to both ends holds for every t. The merged stage keeps a's step, which the fit does not read.
ViewParams steps_camera(const StepStage& a, const StepStage& b, const StageView& view, DeviceViewport viewport)
{
    StepStage both = a;
    both.segments.insert(both.segments.end(), b.segments.begin(), b.segments.end());
    both.labels.insert(both.labels.end(), b.labels.begin(), b.labels.end());
    return step_camera(both, view, viewport);
}

namespace {

// Stores the lines in the caller's vector by reference, so the vector must outlive the recorder.
// The height is fixed at construction, since there is no real drawing surface to ask.
class LineRecorder : public StageTarget {
public:
    LineRecorder(std::vector<StageLine>& lines, std::int32_t height) : lines_(lines), height_(height) {}
    void stage_line(SegmentKind kind, std::int32_t edge, Pixel from, Pixel to) override
    {
        lines_.push_back({kind, edge, from, to});
    }
    std::int32_t client_height() const override { return height_; }

private:
    std::vector<StageLine>& lines_;
    std::int32_t height_;
};

}  // namespace

std::vector<StageLine> stage_lines(const ViewParams& camera, const std::vector<StageSegment>& segments,
                                   std::int32_t client_height)
{
    std::vector<StageLine> lines;
    LineRecorder recorder(lines, client_height);
    draw_stage(camera, segments, recorder);
    return lines;
}

namespace {

// Keeps the pixel of each one-point edge it is given.
class LabelSurface : public Surface {
public:
    LabelSurface(std::vector<PlacedLabel>& out, const StageLabel* batch, std::int32_t height)
        : out_(out), batch_(batch), height_(height)
    {
    }
    void begin_edge(std::int32_t number) override { current_ = &batch_[number - 1]; }
    // A label's edge has a single point, so the move alone gives its pixel and line_to has nothing
    // to add. An edge that is cut away brings no move, and its label is missing from the output.
    void move_to(Pixel p) override
    {
        if (current_) out_.push_back({current_->kind, p});
    }
    void line_to(Pixel) override {}
    std::int32_t client_height() const override { return height_; }

private:
    std::vector<PlacedLabel>& out_;
    const StageLabel* batch_;
    const StageLabel* current_ = nullptr;
    std::int32_t height_;
};

}  // namespace

// Sends labels through render_scene like segments, so they land where the lines drawn with the
// same camera do. As labels can drop out, match the result by kind and not by index.
std::vector<PlacedLabel> place_labels(const ViewParams& camera, const std::vector<StageLabel>& labels,
                                      std::int32_t client_height)
{
    std::vector<PlacedLabel> out;
    const Matrix4 view_orientation = view_orientation_matrix(camera.vrp, camera.vpn, camera.vup);
    const Matrix4 normalizing = normalizing_matrix(camera.projection, camera.prp, camera.window, camera.planes);
    constexpr std::size_t kBatch = kMaxVertices / 2;
    WireModel batch;
    for (std::size_t start = 0; start < labels.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, labels.size() - start);
        batch.vertex_count = static_cast<std::int32_t>(count);
        batch.edge_count = static_cast<std::int32_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
            batch.vertices[i] = homogeneous(labels[start + i].at);
            // Both ends name the same vertex, which makes the one-point edge LabelSurface expects.
            // A label thus needs one vertex, where a segment in draw_stage needs two.
            batch.edges[i] = {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)};
        }
        LabelSurface surface(out, labels.data() + start, client_height);
        render_scene(view_orientation, normalizing, batch, camera.viewport, surface);
    }
    return out;
}

}  // namespace mirador
