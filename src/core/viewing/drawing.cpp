// SPDX-License-Identifier: MIT
#include "viewing/drawing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "geometry/numeric.h"
#include "viewing/clipper.h"
#include "viewing/trace.h"
#include "viewing/viewing.h"

namespace mirador {

Matrix4 viewport_matrix(DeviceViewport viewport)
{
    const double xv_min = viewport.x_min;
    const double xv_max = viewport.x_max;
    const double yv_min = viewport.y_min;
    const double yv_max = viewport.y_max;
    const double zv_min = 0;
    const double zv_max = 0;
    return at_step(FaultStep::Viewport, [&] {
        const double sx = store((Extended(xv_max) - xv_min) / 2);
        const double sy = store((Extended(yv_max) - yv_min) / 2);
        const double sz = store(Extended(zv_max) - zv_min);
        Matrix4 a = matrix_product(scaling_matrix(sx, sy, sz), translation_matrix(1, 1, 1));
        a = matrix_product(translation_matrix(xv_min, yv_min, zv_min), a);
        Matrix4 drop_z = identity_matrix();
        drop_z[2][2] = 0;
        return matrix_product(a, drop_z);
    });
}

namespace {

double row_times(const Matrix4& v, int row, const Vec4& p)
{
    return store(((Extended(v[row][0]) * p.x + Extended(v[row][1]) * p.y) +
                  Extended(v[row][2]) * p.z) +
                 Extended(v[row][3]) * p.w);
}

// The three stages of every transformed vertex, for an observer. The view
// reference coordinates are not part of the drawing, so a fault in them is
// not the drawing's: that vertex goes without them.
void tell_vertices(DrawingObserver& observer, const WireModel& model, const Matrix4& view_orientation,
                   const VertexArray& normalized)
{
    const int count = std::clamp<std::int32_t>(model.vertex_count, 0, kMaxVertices);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        VertexStages v{i + 1, model.vertices[k], {}, normalized[k]};
        try {
            // Each component as transform_vertices forms it.
            const Vec4& p = model.vertices[k];
            v.view_reference = Vec4{row_times(view_orientation, 0, p), row_times(view_orientation, 1, p),
                                    row_times(view_orientation, 2, p), row_times(view_orientation, 3, p)};
        } catch (const FloatFault&) {
        }
        observer.vertex(v);
    }
}

}  // namespace

namespace {

// Only the software types gain from leaving terms out: the x87 products
// cost less than the tests.
#if MIRADOR_PORTABLE_EXTENDED || MIRADOR_MPFR_EXTENDED
constexpr bool kSkipZeroTerms = true;
#else
constexpr bool kSkipZeroTerms = false;
#endif

// The rows of the viewport matrix that make a pixel (row 3 plays no part),
// as the software types' pixels take them: the factors entered once for the
// whole drawing, and which of them are 0 or 1.
struct DeviceRows {
    static constexpr int kRows[3] = {0, 1, 3};
    Entered factor[3][4];
    bool zero[3][4];
    bool one[3][4];
    // The shape viewport_matrix() gives: X' = a x + b w, Y' = c y + d w and
    // W' = w, whatever a, b, c and d are.
    bool plain = false;

    explicit DeviceRows(const Matrix4& viewport)
    {
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 4; ++k) {
                const double f = viewport[kRows[r]][k];
                factor[r][k] = f;
                zero[r][k] = f == 0;
                one[r][k] = f == 1;
            }
        }
        plain = zero[0][1] && zero[0][2] && zero[1][0] && zero[1][2] && zero[2][0] && zero[2][1] && zero[2][2] &&
                one[2][3];
    }
};

// row_times without the terms whose factor of the matrix is zero, for a
// point of finite coordinates: each such term is a zero, which leaves every
// non-zero sum as it is, so the result differs from row_times' at most in
// the sign of a zero result. A factor 1 makes its coordinate the term
// exactly, without the product. The viewport matrix is mostly zeros and
// ones.
double row_times_nonzero(const DeviceRows& rows, int r, const Entered (&coordinates)[4])
{
    Extended sum = 0;
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        if (rows.zero[r][k]) continue;
        const Extended term = rows.one[r][k] ? Extended(coordinates[k]) : Extended(rows.factor[r][k]) * coordinates[k];
        sum = any ? sum + term : term;
        any = true;
    }
    return store(sum);
}

// round_to_int32(divide(x, w)) of two doubles, for the software types,
// through the processor's double quotient q where that gives the same
// integer: where |q| < 2^30 and q is not halfway between two integers.
// Rounding is monotonic and every half-integer below 2^30 is a double, so
// the exact quotient and its extended rounding lie on q's side of every
// half-integer; and where the extended quotient is a half-integer h, the
// exact one is within 2^-64 |h| of h, so q is h too. Elsewhere (w = 0 among
// them) the extended steps.
std::int32_t pixel_coordinate(double x, double w)
{
    if constexpr (kSkipZeroTerms) {
        if (w != 0) {
            const double q = x / w;
            if (std::fabs(q) < 0x1p30) {
                // Both exact: q's whole part, toward zero, and its fraction.
                const auto whole = static_cast<std::int32_t>(q);
                const double fraction = q - whole;
                const double off = std::fabs(fraction) - 0.5;
                if (off < 0) return whole;
                if (off > 0) return fraction < 0 ? whole - 1 : whole + 1;
            }
        }
    }
    return round_to_int32(divide(x, w), FaultStep::PixelRange);
}

}  // namespace

namespace {

// A point's column and its row before the flip against the client height:
// the part of to_device_point that depends on the point alone.
struct DeviceColumnRow {
    std::int32_t x = 0;
    std::int32_t row = 0;
};

// Whether the rows of a viewport matrix that make a pixel are those
// viewport_matrix makes: (sx 0 0 tx), (0 sy 0 ty) and (0 0 0 1).
bool plain_viewport(const Matrix4& v)
{
    return v[0][1] == 0 && v[0][2] == 0 && v[1][0] == 0 && v[1][2] == 0 && v[3][0] == 0 && v[3][1] == 0 &&
           v[3][2] == 0 && v[3][3] == 1;
}

// `rows`: the software types' rows of `viewport` (DeviceRows), null for
// x87; `plain`: whether `viewport` is plain_viewport.
DeviceColumnRow device_column_row(const Matrix4& viewport, const DeviceRows* rows, const Vec4& point, bool plain)
{
    // Row 3 of the viewport matrix plays no part in a pixel. A zero's sign
    // plays none either: a pixel of -0 is a pixel of +0, and a W' of either
    // zero is the same fault. So the zero terms of a finite point (every
    // point the clipper gives) are left out: for a plain viewport matrix
    // known to hold them (X' is sx X + tx W, Y' is sy Y + ty W, W' is W),
    // and for the software types wherever a factor is zero.
    const bool finite =
        std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) && std::isfinite(point.w);
    double x = 0, y = 0, w = 0;
    if (kSkipZeroTerms && rows && finite) {
        const Entered coordinates[4] = {point.x, point.y, point.z, point.w};
        if (rows->plain) {
            // row_times_nonzero's terms, in straight code.
            x = store(Extended(rows->factor[0][0]) * coordinates[0] + Extended(rows->factor[0][3]) * coordinates[3]);
            y = store(Extended(rows->factor[1][1]) * coordinates[1] + Extended(rows->factor[1][3]) * coordinates[3]);
            w = point.w;
        } else {
            x = row_times_nonzero(*rows, 0, coordinates);
            y = row_times_nonzero(*rows, 1, coordinates);
            w = row_times_nonzero(*rows, 2, coordinates);
        }
    } else if (plain && finite) {
        x = store(Extended(viewport[0][0]) * point.x + Extended(viewport[0][3]) * point.w);
        y = store(Extended(viewport[1][1]) * point.y + Extended(viewport[1][3]) * point.w);
        w = point.w;
    } else {
        x = row_times(viewport, 0, point);
        y = row_times(viewport, 1, point);
        w = row_times(viewport, 3, point);
    }
    // A pixel beyond 32 bits names its step here; the faults before it (W' = 0
    // is a clipped end at the eye) are named by the drawing of the edge.
    DeviceColumnRow out;
    out.x = pixel_coordinate(x, w);
    out.row = pixel_coordinate(y, w);
    return out;
}

Pixel flipped(DeviceColumnRow point, const Surface& surface)
{
    const std::int64_t flipped = std::int64_t(surface.client_height()) - point.row;
    if (flipped < std::numeric_limits<std::int32_t>::min() ||
        flipped > std::numeric_limits<std::int32_t>::max()) {
        raise_fault(FaultKind::InvalidOperation, FaultStep::PixelRange);
    }
    return Pixel{point.x, static_cast<std::int32_t>(flipped)};
}

}  // namespace

Pixel to_device_point(const Matrix4& viewport, const Vec4& point, const Surface& surface)
{
    if constexpr (kSkipZeroTerms) {
        const DeviceRows rows(viewport);
        return flipped(device_column_row(viewport, &rows, point, rows.plain), surface);
    } else {
        return flipped(device_column_row(viewport, nullptr, point, plain_viewport(viewport)), surface);
    }
}

namespace {

// viewport_matrix of the viewport drawn last, kept: a window keeps its size
// from one redraw to the next. A viewport whose matrix faults is not kept.
const Matrix4& viewport_matrix_of(DeviceViewport viewport)
{
    struct Kept {
        bool known = false;
        DeviceViewport viewport;
        Matrix4 matrix;
    };
    thread_local Kept kept;
    if (!kept.known || !(kept.viewport == viewport)) {
        kept.known = false;
        kept.matrix = viewport_matrix(viewport);
        kept.viewport = viewport;
        kept.known = true;
    }
    return kept.matrix;
}

// Whether two points hold the same bits (a zero's sign and a NaN's payload
// count).
bool same_bits(const Vec4& a, const Vec4& b)
{
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z) && bits(a.w) == bits(b.w);
}

// Clips and draws every edge. Only the vertices transformed by render_scene
// may be used: an edge that names any other is skipped. A fault names the
// edge and the step it was at. Without an observer (Observed false) the loop
// is the plain drawing, with no test of its own.
//
// An end the clipper left where it was is the vertex itself, bit for bit,
// and its column and row are those of the vertex: each vertex's are worked
// out once, at the first edge that ends unclipped there, however many edges
// meet at it. The flip against the client height is done at every end.
template <bool Observed>
void draw_edges(const WireModel& model, const VertexArray& working, const Matrix4& device, Surface& surface,
                [[maybe_unused]] DrawingObserver* observer)
{
    const int vertices = std::clamp<std::int32_t>(model.vertex_count, 0, kMaxVertices);
    const int edges = std::min<std::int32_t>(model.edge_count, kMaxEdges);
    const std::optional<DeviceRows> prepared =
        kSkipZeroTerms ? std::optional<DeviceRows>(std::in_place, device) : std::nullopt;
    const DeviceRows* rows = prepared ? &*prepared : nullptr;
    const bool plain = plain_viewport(device);
    std::array<DeviceColumnRow, kMaxVertices> vertex_points;
    std::array<bool, kMaxVertices> vertex_known{};
    const auto end_pixel = [&](const Vec4& end, std::int32_t vertex) {
        const auto k = static_cast<std::size_t>(vertex - 1);
        if (!same_bits(end, working[k])) return flipped(device_column_row(device, rows, end, plain), surface);
        if (!vertex_known[k]) {
            vertex_points[k] = device_column_row(device, rows, end, plain);
            vertex_known[k] = true;
        }
        return flipped(vertex_points[k], surface);
    };
    int i = 0;
    FaultStep step = FaultStep::Clip;
    try {
        for (; i < edges; ++i) {
            const Edge e = model.edges[i];
            if (e.from == 0 || e.from > vertices || e.to == 0 || e.to > vertices) {
                if constexpr (Observed) observer->edge({i + 1, e.from, e.to, EdgeFate::Skipped, {}, {}, {}});
                continue;
            }
            step = FaultStep::Clip;
            std::optional<Segment> visible;
            if constexpr (!Observed) {
                visible = clip_line({working[e.from - 1], working[e.to - 1]});
            } else {
                const Segment input{working[e.from - 1], working[e.to - 1]};
                ClipReport report;
                visible = clip_line(input, report);
                const EdgeFate fate = !visible ? EdgeFate::Rejected
                                      : report.enter_by == Boundary::None && report.leave_by == Boundary::None
                                          ? EdgeFate::Inside
                                          : EdgeFate::Clipped;
                observer->edge({i + 1, e.from, e.to, fate, input, report, visible});
            }
            if (!visible) continue;
            step = FaultStep::DevicePoint;
            const Pixel a = end_pixel(visible->p0, e.from);
            const Pixel b = end_pixel(visible->p1, e.to);
            surface.begin_edge(i + 1);
            surface.move_to(a);
            surface.line_to(b);
            if constexpr (Observed) observer->segment(i + 1, a, b);
        }
    } catch (FloatFault& fault) {
        fault.set_step(step);
        fault.set_number(i + 1);
        throw;
    }
}

}  // namespace

void render_scene(const Matrix4& view_orientation, const Matrix4& normalizing,
                  const WireModel& model, DeviceViewport viewport, Surface& surface,
                  DrawingObserver* observer)
{
    const Matrix4 total =
        at_step(FaultStep::TotalProduct, [&] { return matrix_product(normalizing, view_orientation); });
    if (observer) observer->matrix(MatrixStep::Total, total);
    VertexArray working{};
    transform_vertices(model.vertices, total, working, model.vertex_count);
    if (observer) tell_vertices(*observer, model, view_orientation, working);
    const Matrix4& device = viewport_matrix_of(viewport);
    if (observer) observer->matrix(MatrixStep::Viewport, device);

    if (observer) {
        draw_edges<true>(model, working, device, surface, observer);
    } else {
        draw_edges<false>(model, working, device, surface, nullptr);
    }
}

namespace {

template <typename T>
bool same_bytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The camera's matrices that depend on some of its parameters only, kept
// from the redraw before while those are the same bit for bit: a camera
// moved along its view plane (a pan, a typed VRP) keeps its rotation and its
// normalizing matrix. Matrices that fault are not kept: the next redraw
// forms them again, and faults again in the same place.
const Matrix4& rotation_of(const ViewParams& p)
{
    struct Kept {
        bool known = false;
        Vec3 vpn, vup;
        Matrix4 matrix;
    };
    thread_local Kept kept;
    if (!kept.known || !same_bytes(kept.vpn, p.vpn) || !same_bytes(kept.vup, p.vup)) {
        kept.known = false;
        kept.matrix = rotation_matrix(p.vpn, p.vup);
        kept.vpn = p.vpn;
        kept.vup = p.vup;
        kept.known = true;
    }
    return kept.matrix;
}

const Matrix4& normalizing_of(const ViewParams& p)
{
    struct Kept {
        bool known = false;
        Projection projection = Projection::Perspective;
        Vec3 prp;
        ViewWindow window;
        ClipPlanes planes;
        Matrix4 matrix;
    };
    thread_local Kept kept;
    if (!kept.known || kept.projection != p.projection || !same_bytes(kept.prp, p.prp) ||
        !same_bytes(kept.window, p.window) || !same_bytes(kept.planes, p.planes)) {
        kept.known = false;
        kept.matrix = normalizing_matrix(p.projection, p.prp, p.window, p.planes);
        kept.projection = p.projection;
        kept.prp = p.prp;
        kept.window = p.window;
        kept.planes = p.planes;
        kept.known = true;
    }
    return kept.matrix;
}

}  // namespace

void redraw(const ViewParams& params, const WireModel& model, Surface& surface, DrawingObserver* observer)
{
    if (!observer) {
        const Matrix4 view_orientation = view_orientation_matrix(params.vrp, rotation_of(params));
        const Matrix4& normalizing = normalizing_of(params);
        render_scene(view_orientation, normalizing, model, params.viewport, surface);
        return;
    }
    try {
        const Matrix4 view_orientation =
            view_orientation_matrix(params.vrp, params.vpn, params.vup, observer);
        const Matrix4 normalizing =
            normalizing_matrix(params.projection, params.prp, params.window, params.planes, observer);
        render_scene(view_orientation, normalizing, model, params.viewport, surface, observer);
    } catch (const Failure& failure) {
        observer->fault(failure);
        throw;
    }
}

}  // namespace mirador
