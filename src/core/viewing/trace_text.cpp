// SPDX-License-Identifier: MIT
#include "viewing/trace_text.h"

#include <cmath>

#include "geometry/number_chars.h"

namespace mirador {

// Formats a trace as lines of text, with each double passing through number_text so that one
// NumberForm governs the whole output. trace_text walks the camera, matrices, vertices, edges and
// fault in that order and uses the smaller functions for points and matrix rows. An optional part
// is usually left out of its line along with the word that introduces it, so a reader should go by
// those words and not by position. The JSON writer shares number_text and fault_kind_key, so a
// change to either alters both formats.
std::string number_text(double value, NumberForm form)
{
    if (form == NumberForm::Shortest) return shortest_chars(value);
    // The sign comes from the sign bit, not from a comparison with zero, so negative zero keeps it
    // and gives -0x0p+0. hex_chars receives the magnitude, which lets the minus stand before the
    // 0x.
    return (std::signbit(value) ? "-0x" : "0x") + hex_chars(std::fabs(value));
}

std::string point_text(const Vec4& p, NumberForm form)
{
    std::string out = "(";
    for (const double c : {p.x, p.y, p.z, p.w}) {
        // Only the parenthesis is there before x, so the first number gets no space.
        if (out.size() > 1) out += ' ';
        out += number_text(c, form);
    }
    out += ')';
    return out;
}

std::string matrix_text(const Matrix4& m, NumberForm form)
{
    std::string out;
    for (int i = 0; i < 4; ++i) {
        // This space and the one before each number give the row its indent of two: the first row
        // of an identity matrix reads "  1 0 0 0". The heading line is left to trace_text.
        out += " ";
        for (int j = 0; j < 4; ++j) {
            out += ' ';
            out += number_text(m[i][j], form);
        }
        out += "\n";
    }
    return out;
}

const char* fault_kind_key(FaultKind kind) noexcept
{
    switch (kind) {
    case FaultKind::InvalidOperation: return "invalid_operation";
    case FaultKind::DivisionByZero: return "division_by_zero";
    case FaultKind::Overflow: return "overflow";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

namespace {

std::string vec3_text(const Vec3& v, NumberForm form)
{
    return number_text(v.x, form) + " " + number_text(v.y, form) + " " + number_text(v.z, form);
}

}  // namespace

std::string trace_text(const ViewParams& c, const Trace& t, NumberForm form)
{
    const auto n = [form](double v) { return number_text(v, form); };
    std::string out = "trace 1\n";
    out += "camera " + std::string(c.projection == Projection::Parallel ? "parallel" : "perspective") + "\n";
    out += "  vrp " + vec3_text(c.vrp, form) + "\n";
    out += "  vpn " + vec3_text(c.vpn, form) + "\n";
    out += "  vup " + vec3_text(c.vup, form) + "\n";
    out += "  prp " + vec3_text(c.prp, form) + "\n";
    out += "  window " + n(c.window.u_min) + " " + n(c.window.u_max) + " " + n(c.window.v_min) + " " +
           n(c.window.v_max) + "\n";
    out += "  front " + n(c.planes.front) + " back " + n(c.planes.back) + "\n";
    out += "  viewport " + std::to_string(c.viewport.x_min) + " " + std::to_string(c.viewport.x_max) + " " +
           std::to_string(c.viewport.y_min) + " " + std::to_string(c.viewport.y_max) + "\n";
    for (const TracedMatrix& m : t.matrices) {
        out += "matrix " + std::string(matrix_step_key(m.step)) + " " + matrix_step_label(m.step) + "\n";
        out += matrix_text(m.m, form);
    }
    for (const VertexStages& v : t.vertices) {
        // A missing view reference point is written as "none", so the word "view" always has
        // something after it.
        out += "vertex " + std::to_string(v.number) + " world " + point_text(v.world, form) + " view " +
               (v.view_reference ? point_text(*v.view_reference, form) : std::string("none")) + " normalized " +
               point_text(v.normalized, form) + "\n";
    }
    for (const TracedEdge& e : t.edges) {
        const EdgeOutcome& o = e.outcome;
        out += "edge " + std::to_string(o.number) + " " + std::to_string(o.from) + "-" + std::to_string(o.to) + " " +
               edge_fate_key(o.fate);
        // A skipped edge shows no clip results. For the others a boundary is named only if there
        // is one, and rejected-by depends on that boundary, not on the fate as in the JSON form.
        if (o.fate != EdgeFate::Skipped) {
            out += " t " + n(o.clip.t_enter) + " " + n(o.clip.t_leave);
            if (o.clip.enter_by != Boundary::None) out += std::string(" entered-by ") + boundary_key(o.clip.enter_by);
            if (o.clip.leave_by != Boundary::None) out += std::string(" left-by ") + boundary_key(o.clip.leave_by);
            if (o.clip.rejected_by != Boundary::None) {
                out += std::string(" rejected-by ") + boundary_key(o.clip.rejected_by);
            }
        }
        if (o.visible) out += " visible " + point_text(o.visible->p0, form) + " " + point_text(o.visible->p1, form);
        if (e.from_pixel && e.to_pixel) {
            out += " pixels " + std::to_string(e.from_pixel->x) + " " + std::to_string(e.from_pixel->y) + " " +
                   std::to_string(e.to_pixel->x) + " " + std::to_string(e.to_pixel->y);
        }
        out += "\n";
    }
    if (t.fault) {
        // A fault without an arithmetic kind is written as "failure", where the JSON form has
        // null.
        out += "fault " + std::string(t.fault->kind ? fault_kind_key(*t.fault->kind) : "failure");
        if (t.fault->site.step != FaultStep::Unknown) {
            out += " step ";
            out += fault_step_key(t.fault->site.step);
            // The number appears only after a known step and only if it is not 0: 3 adds " 3",
            // while 0 adds nothing.
            if (t.fault->site.number != 0) out += " " + std::to_string(t.fault->site.number);
        }
        // The message is free text that may contain spaces, so it comes last, after the words a
        // reader can split on.
        out += " " + t.fault->message + "\n";
    }
    return out;
}

}  // namespace mirador
