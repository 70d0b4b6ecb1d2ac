// SPDX-License-Identifier: MIT
// The trace of one redraw: what the drawing computes, told step by step to an
// observer by the very code that draws, so that the trace and the picture
// cannot disagree. Drawing without an observer records nothing.
//
// The steps, in the order they are told:
//   the view orientation: T(-VRP), R, then VO = R T(-VRP);
//   the normalizing matrix: SH, T1, T2, S, Mpp as each is formed (T1 and Mpp
//     are identities in parallel projection, T2 in perspective), then the
//     products SH T1, T2 (SH T1), S (T2 SH T1) and N = Mpp (S T2 SH T1);
//   the total matrix N VO, each vertex in its three stages, the viewport
//   matrix; then for each edge in order its outcome and, if it was drawn, its
//   two pixels; or the fault that ended the redraw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "geometry/matrix.h"
#include "geometry/numeric.h"
#include "geometry/vec.h"
#include "view_settings/view_params.h"
#include "viewing/clipper.h"
#include "viewing/drawing.h"
#include "viewing/steps.h"

namespace mirador {

// One vertex: as the model holds it, in view reference coordinates (VO times
// the vertex, computed as the drawing transforms vertices, for showing only:
// empty where that overflows, which never changes what the drawing does),
// and normalized (the total matrix times the vertex: what the clipper gets).
struct VertexStages {
    std::int32_t number = 0;
    Vec4 world;
    std::optional<Vec4> view_reference;
    Vec4 normalized;
};

enum class EdgeFate : std::uint8_t {
    Inside,    // wholly inside the volume, drawn unchanged
    Clipped,   // a piece drawn, one end or both moved
    Rejected,  // nothing of it inside; clip.rejected_by says which test
    Skipped,   // from or to names no transformed vertex; never clipped
};
[[nodiscard]] const char* edge_fate_key(EdgeFate fate) noexcept;
[[nodiscard]] const char* boundary_key(Boundary boundary) noexcept;

struct EdgeOutcome {
    std::int32_t number = 0;  // 1-based
    std::int32_t from = 0;
    std::int32_t to = 0;
    EdgeFate fate = EdgeFate::Skipped;
    Segment input;            // the two normalized vertices (not for Skipped)
    ClipReport clip;
    std::optional<Segment> visible;  // what the clipper kept
};

class DrawingObserver {
public:
    virtual ~DrawingObserver() = default;
    virtual void matrix(MatrixStep /*step*/, const Matrix4& /*m*/) {}
    virtual void vertex(const VertexStages& /*v*/) {}
    virtual void edge(const EdgeOutcome& /*e*/) {}
    // After the edge's move_to and line_to.
    virtual void segment(std::int32_t /*edge*/, Pixel /*from*/, Pixel /*to*/) {}
    // The failure that ends the redraw, before it goes on to the caller.
    virtual void fault(const Failure& /*failure*/) {}
};

// A whole trace as values.
struct TracedMatrix {
    MatrixStep step;
    Matrix4 m;
};

struct TracedEdge {
    EdgeOutcome outcome;
    std::optional<Pixel> from_pixel;  // both set when the edge was drawn
    std::optional<Pixel> to_pixel;
};

struct TracedFault {
    std::string message;
    std::optional<FaultKind> kind;  // for an arithmetic fault
    FaultSite site;                 // where it arose; Unknown for another failure
};

struct Trace {
    std::vector<TracedMatrix> matrices;
    std::vector<VertexStages> vertices;
    std::vector<TracedEdge> edges;
    std::optional<TracedFault> fault;

    // The matrix of `step`, or null if the redraw did not reach it.
    [[nodiscard]] const Matrix4* find(MatrixStep step) const;
};

// A surface that draws nothing, for a redraw that only feeds an observer:
// the trace keeps the pixels.
class NoPicture : public Surface {
public:
    explicit NoPicture(std::int32_t client_height) : height_(client_height) {}
    void move_to(Pixel) override {}
    void line_to(Pixel) override {}
    std::int32_t client_height() const override { return height_; }

private:
    std::int32_t height_;
};

// Keeps everything it is told as a Trace.
class TraceRecorder : public DrawingObserver {
public:
    void matrix(MatrixStep step, const Matrix4& m) override;
    void vertex(const VertexStages& v) override;
    void edge(const EdgeOutcome& e) override;
    void segment(std::int32_t edge, Pixel from, Pixel to) override;
    void fault(const Failure& failure) override;
    // Names the step of a recorded fault that names none (a failure that is
    // not arithmetic, met at a step the caller knows).
    void name_fault_step(FaultStep step);

    [[nodiscard]] const Trace& trace() const { return trace_; }
    void clear() { trace_ = {}; }

private:
    Trace trace_;
};

}  // namespace mirador
