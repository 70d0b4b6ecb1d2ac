// SPDX-License-Identifier: MIT
// One redraw onto a recording surface: the house, and a model of 100
// vertices and 100 edges, with the exact numeric model and, for comparison,
// the same pipeline in plain double arithmetic and, where they are built,
// with the portable extended type and the type on GNU MPFR in place of the
// x87 long double.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>

#include "core/viewer_state.h"
#include "fixed_iterations.h"
#include "recording_surface.h"
#include "view_settings/fields.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"
#if MIRADOR_BENCH_PORTABLE || MIRADOR_BENCH_MPFR
#include "soft_redraw.h"
#endif

namespace {

using namespace mirador;
using mirador::testing::RecordingSurface;

// The viewport's 400 matches the RecordingSurface(400) of the benchmarks below; pixel rows are
// flipped against that surface's height, so the two numbers must change together.
ViewParams house_camera() { return initial_field_params({0, 400, 0, 400}); }

// 100 vertices on a helix around the house's volume, joined in a ring.
WireModel ring_model()
{
    WireModel m;
    m.vertex_count = 100;
    m.edge_count = 100;
    for (int i = 0; i < 100; ++i) {
        const double a = i * 0.37;
        // The angle and z grow together: x and y stay within -1 to 17, and z climbs from 30 to
        // 53.76 at i = 99.
        m.vertices[i] = {8 + 9 * std::cos(a), 8 + 9 * std::sin(a), 30 + 0.24 * i, 1};
        // Edge ends are numbered from 1. Edge 0 joins vertices 1 and 38, edge 99 joins 100 and 37;
        // as 37 and 100 share no factor, the steps form one ring through all 100 vertices.
        m.edges[i] = {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>((i + 37) % 100 + 1)};
    }
    return m;
}

using Redraw = void (*)(const ViewParams&, const WireModel&, Surface&);

// The core's redraw without an observer.
void unobserved_redraw(const ViewParams& params, const WireModel& model, Surface& surface)
{
    redraw(params, model, surface);
}

// Every arithmetic variant of the core runs through this loop by way of `draw`, so each pays the
// same indirect call and the timings differ only by the pipeline behind it.
void exact_redraw(benchmark::State& state, const WireModel& model, Redraw draw = unobserved_redraw)
{
    const ViewParams params = house_camera();
    RecordingSurface surface(400);
    for (auto _ : state) {
        // Without the clear, calls would pile up over the iterations and the line count below
        // would depend on how many were run.
        surface.clear();
        draw(params, model, surface);
        benchmark::DoNotOptimize(surface.calls().data());
    }
    // A line is recorded as two calls, a move_to and a line_to, hence the half.
    state.counters["lines"] = static_cast<double>(surface.calls().size() / 2);
}

// The same redraw with a trace recorded: what "Etapas" and --format json add.
void traced_redraw(benchmark::State& state, const WireModel& model)
{
    const ViewParams params = house_camera();
    RecordingSurface surface(400);
    for (auto _ : state) {
        surface.clear();
        // A new recorder for each iteration keeps traces from accumulating, and puts its
        // construction and destruction inside the timed work.
        TraceRecorder recorder;
        redraw(params, model, surface, &recorder);
        benchmark::DoNotOptimize(recorder.trace().edges.data());
    }
}

// The same steps in plain double: no extended intermediates, no fault tests.
namespace plain {

using M = double[4][4];

// Computes a * b, which applies b first to a column vector. The product is built in r and copied
// out last, so c may be the same matrix as a or b; redraw relies on this with mul(s, n, n).
void mul(const M a, const M b, M c)
{
    M r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c[i][j] = r[i][j];
}

void identity(M m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j;
}

// Leaves w out of the length and sets it to 1; the x, y, z part must not be zero.
Vec4 unit(Vec4 v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l, 1};
}

Vec4 cross(Vec4 a, Vec4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1};
}

// Narrows the visible stretch [te, tl] of a segment to where p * t <= q, and returns false once
// nothing is left. Negative p means entering, so te rises: p = -2, q = -1 gives t = 0.5. Positive
// p means leaving, so tl falls. With p zero the segment runs parallel to the boundary, and the
// sign of q alone decides.
bool clip_t(double p, double q, double& te, double& tl)
{
    if (p < 0) {
        const double t = q / p;
        if (t > tl) return false;
        if (t > te) te = t;
    } else if (p > 0) {
        const double t = q / p;
        if (t < te) return false;
        if (t < tl) tl = t;
    } else if (q < 0) {
        return false;
    }
    return true;
}

void redraw(const ViewParams& p, const WireModel& model, Surface& surface)
{
    M t, r, vo, n, total;
    identity(t);
    t[0][3] = -p.vrp.x, t[1][3] = -p.vrp.y, t[2][3] = -p.vrp.z;
    // The view axes become the rows of r. The up vector must not be parallel to the plane normal,
    // or its cross product has no length to divide by; ry needs no unit() because rz and rx are
    // already perpendicular and of length 1.
    const Vec4 rz = unit(homogeneous(p.vpn)), rx = unit(cross(homogeneous(p.vup), rz));
    const Vec4 ry = cross(rz, rx);
    identity(r);
    r[0][0] = rx.x, r[0][1] = rx.y, r[0][2] = rx.z;
    r[1][0] = ry.x, r[1][1] = ry.y, r[1][2] = ry.z;
    r[2][0] = rz.x, r[2][1] = rz.y, r[2][2] = rz.z;
    mul(r, t, vo);

    const auto [u_min, u_max, v_min, v_max] = p.window;
    const auto [f, b] = p.planes;
    const double cwx = (u_min + u_max) / 2, cwy = (v_min + v_max) / 2;
    const double dx = cwx - p.prp.x, dy = cwy - p.prp.y, dz = -p.prp.z;
    M sh, t1, s, mpp;
    identity(sh);
    // Once t1 has put the projection point at the origin, the window's centre lies at (dx, dy,
    // dz). The shear takes dx / dz * z from x, which is 0 at the centre, so the volume's axis
    // falls on the z axis.
    sh[0][2] = -dx / dz, sh[1][2] = -dy / dz;
    identity(t1);
    t1[0][3] = -p.prp.x, t1[1][3] = -p.prp.y, t1[2][3] = -p.prp.z;
    const double d = b - p.prp.z;
    identity(s);
    // Scales the volume so that at the back plane x and y reach 1 and z is -1. The front plane
    // lands on z_min: with prp.z = 10, f = 2 and b = -10, d is -20 and z_min is -0.4.
    s[0][0] = -2 * p.prp.z / ((u_max - u_min) * d);
    s[1][1] = -2 * p.prp.z / ((v_max - v_min) * d);
    s[2][2] = -1 / d;
    const double z_min = -(f - p.prp.z) / d;
    identity(mpp);
    // Sets w to -z and stretches depth so that, after division by w, the front plane is at 0 and
    // the back plane at -1. The planes must differ, or 1 + z_min is 0.
    mpp[2][2] = 1 / (1 + z_min), mpp[2][3] = -z_min / (1 + z_min), mpp[3][2] = -1, mpp[3][3] = 0;
    // Each product goes on the left of the last, so a vertex meets vo first, then t1, sh, s and
    // mpp.
    mul(sh, t1, n);
    mul(s, n, n);
    mul(mpp, n, n);
    mul(n, vo, total);

    Vec4 w[kMaxVertices];
    for (int i = 0; i < model.vertex_count; ++i) {
        const Vec4 v = model.vertices[i];
        double o[4];
        for (int k = 0; k < 4; ++k)
            o[k] = total[k][0] * v.x + total[k][1] * v.y + total[k][2] * v.z + total[k][3] * v.w;
        w[i] = {o[0], o[1], o[2], o[3]};
    }
    const double xv_min = p.viewport.x_min, yv_min = p.viewport.y_min;
    const double sx = (p.viewport.x_max - xv_min) / 2, sy = (p.viewport.y_max - yv_min) / 2;
    for (int i = 0; i < model.edge_count; ++i) {
        Vec4 a = w[model.edges[i].from - 1], c = w[model.edges[i].to - 1];
        const double ddx = c.x - a.x, ddy = c.y - a.y, ddz = c.z - a.z, ddw = c.w - a.w;
        double te = 0, tl = 1;
        // The six tests are x >= -w, x <= w, y >= -w, y <= w, z <= 0 and z >= -w, in that order.
        // They share te and tl, and the first to fail drops the edge.
        if (!clip_t(-ddx - ddw, a.x + a.w, te, tl) || !clip_t(ddx - ddw, a.w - a.x, te, tl) ||
            !clip_t(-ddy - ddw, a.y + a.w, te, tl) || !clip_t(ddy - ddw, a.w - a.y, te, tl) ||
            !clip_t(ddz, -a.z, te, tl) || !clip_t(-ddz - ddw, a.w + a.z, te, tl))
            continue;
        // Both new ends are measured from the unclipped start; an end that was not cut keeps its
        // exact coordinates.
        const Vec4 a0 = a;
        if (tl < 1) c = {tl * ddx + a0.x, tl * ddy + a0.y, tl * ddz + a0.z, tl * ddw + a0.w};
        if (te > 0) a = {te * ddx + a0.x, te * ddy + a0.y, te * ddz + a0.z, te * ddw + a0.w};
        // Maps x / w from -1..1 to the viewport: for 0 to 400, sx is 200 and 0.5 becomes 300.
        // Dividing by w waits until after clipping, since points behind the projection point have
        // negative w. Rows count downwards, so y is subtracted from the surface's height.
        const auto pixel = [&](Vec4 q) {
            const double x = sx * q.x + (sx + xv_min) * q.w;
            const double y = sy * q.y + (sy + yv_min) * q.w;
            return Pixel{static_cast<std::int32_t>(std::nearbyint(x / q.w)),
                         surface.client_height() - static_cast<std::int32_t>(std::nearbyint(y / q.w))};
        };
        surface.move_to(pixel(a));
        surface.line_to(pixel(c));
    }
}

}  // namespace plain

// Same camera, surface and counter as exact_redraw, so the "lines" values of the two can be
// compared as well as their times.
void plain_redraw(benchmark::State& state, const WireModel& model)
{
    const ViewParams params = house_camera();
    RecordingSurface surface(400);
    for (auto _ : state) {
        surface.clear();
        plain::redraw(params, model, surface);
        benchmark::DoNotOptimize(surface.calls().data());
    }
    state.counters["lines"] = static_cast<double>(surface.calls().size() / 2);
}

WireModel house()
{
    WireModel m;
    load_house_model(m);
    return m;
}

// The model is built as the argument, before the timed loop starts, and lives until the call
// returns.
void BM_RedrawHouse_Exact(benchmark::State& s) { exact_redraw(s, house()); }
void BM_RedrawHouse_PlainDouble(benchmark::State& s) { plain_redraw(s, house()); }
void BM_Redraw100x100_Exact(benchmark::State& s) { exact_redraw(s, ring_model()); }
void BM_Redraw100x100_PlainDouble(benchmark::State& s) { plain_redraw(s, ring_model()); }
void BM_RedrawHouse_Traced(benchmark::State& s) { traced_redraw(s, house()); }
void BM_Redraw100x100_Traced(benchmark::State& s) { traced_redraw(s, ring_model()); }

BENCHMARK(BM_RedrawHouse_Exact)->Apply(bench::fixed_iterations);
BENCHMARK(BM_RedrawHouse_PlainDouble)->Apply(bench::fixed_iterations);
BENCHMARK(BM_Redraw100x100_Exact)->Apply(bench::fixed_iterations);
BENCHMARK(BM_Redraw100x100_PlainDouble)->Apply(bench::fixed_iterations);
BENCHMARK(BM_RedrawHouse_Traced)->Apply(bench::fixed_iterations);
BENCHMARK(BM_Redraw100x100_Traced)->Apply(bench::fixed_iterations);

#if MIRADOR_BENCH_PORTABLE
void BM_RedrawHouse_Portable(benchmark::State& s) { exact_redraw(s, house(), portable_redraw); }
void BM_Redraw100x100_Portable(benchmark::State& s) { exact_redraw(s, ring_model(), portable_redraw); }
BENCHMARK(BM_RedrawHouse_Portable)->Apply(bench::fixed_iterations);
BENCHMARK(BM_Redraw100x100_Portable)->Apply(bench::fixed_iterations);
#endif
#if MIRADOR_BENCH_MPFR
void BM_RedrawHouse_Mpfr(benchmark::State& s) { exact_redraw(s, house(), mpfr_redraw); }
void BM_Redraw100x100_Mpfr(benchmark::State& s) { exact_redraw(s, ring_model(), mpfr_redraw); }
BENCHMARK(BM_RedrawHouse_Mpfr)->Apply(bench::fixed_iterations);
BENCHMARK(BM_Redraw100x100_Mpfr)->Apply(bench::fixed_iterations);
#endif

}  // namespace

BENCHMARK_MAIN();
