// SPDX-License-Identifier: MIT
#include "viewing/trace.h"

#include "core/printable.h"
#include "view_settings/camera_file.h"

namespace mirador {

// Stores what a drawing tells its observer as a Trace, and gives edge fates and boundaries their
// fixed text keys. Matrices, vertices and edges are appended in the order told, while a fault is a
// single value that a later one replaces. A segment fills in the edge recorded last, so it must
// come straight after that edge.
const char* edge_fate_key(EdgeFate fate) noexcept
{
    switch (fate) {
    case EdgeFate::Inside: return "inside";
    case EdgeFate::Clipped: return "clipped";
    case EdgeFate::Rejected: return "rejected";
    case EdgeFate::Skipped: return "skipped";
    }
    return "?";
}

const char* boundary_key(Boundary boundary) noexcept
{
    switch (boundary) {
    case Boundary::None: return "none";
    case Boundary::Left: return "left";
    case Boundary::Right: return "right";
    case Boundary::Bottom: return "bottom";
    case Boundary::Top: return "top";
    case Boundary::Front: return "front";
    case Boundary::Back: return "back";
    }
    return "?";
}

// Returns the first match; the pointer goes stale once another matrix is recorded or the trace is
// cleared.
const Matrix4* Trace::find(MatrixStep step) const
{
    for (const TracedMatrix& m : matrices) {
        if (m.step == step) return &m.m;
    }
    return nullptr;
}

void TraceRecorder::matrix(MatrixStep step, const Matrix4& m) { trace_.matrices.push_back({step, m}); }

void TraceRecorder::vertex(const VertexStages& v) { trace_.vertices.push_back(v); }

void TraceRecorder::edge(const EdgeOutcome& e) { trace_.edges.push_back({e, {}, {}}); }

void TraceRecorder::segment(std::int32_t edge, Pixel from, Pixel to)
{
    // Only the last edge is compared: after edge 3, a segment for edge 2 is dropped.
    if (!trace_.edges.empty() && trace_.edges.back().outcome.number == edge) {
        trace_.edges.back().from_pixel = from;
        trace_.edges.back().to_pixel = to;
    }
}

void TraceRecorder::fault(const Failure& failure)
{
    // As the programs show it: one line, every byte of it, nothing a
    // terminal obeys.
    TracedFault f{printable(failure.message()), {}, {}};
    if (const auto* arithmetic = dynamic_cast<const FloatFault*>(&failure)) {
        f.kind = arithmetic->kind();
        f.site = arithmetic->site();
    } else if (const auto* camera = dynamic_cast<const CameraFileError*>(&failure)) {
        // The line in the camera file takes the place of a vertex or edge number.
        f.site = {FaultStep::CameraFile, static_cast<std::int32_t>(camera->line())};
    }
    trace_.fault = std::move(f);
}

void TraceRecorder::name_fault_step(FaultStep step)
{
    // A step already known is kept, and the site's number is left alone.
    if (trace_.fault && trace_.fault->site.step == FaultStep::Unknown) trace_.fault->site.step = step;
}

}  // namespace mirador
