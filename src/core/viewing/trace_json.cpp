// SPDX-License-Identifier: MIT
#include "viewing/trace_json.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/fault_site.h"
#include "viewing/trace_text.h"

namespace mirador {

namespace {

// Writes a trace as JSON by plain string concatenation, without a JSON library and without keeping
// state between calls. trace_json_open() leaves the outermost object open after the fault, so that
// a caller may append trace_json_stage(), then trace_json_stage_labels() if wanted, then the "}"
// of the stage, and last trace_json_end(). The stage and label pieces bring their own leading
// comma, so the caller adds none, but nothing checks the order in which pieces are joined.
std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The one place that picks the form of the document's doubles; integers go through std::to_string
// instead.
std::string num(double v) { return number_text(v, NumberForm::Shortest); }

// "[a, b, ...]".
std::string json_list(std::initializer_list<std::string> items)
{
    std::string out = "[";
    for (const std::string& item : items) {
        // The size is 1 while only the bracket is there, so the first item gets no comma. Items
        // must not be empty, or the one after an empty first item would lose its comma too.
        if (out.size() > 1) out += ", ";
        out += item;
    }
    out += ']';
    return out;
}

// Keeps w as a fourth entry instead of dividing by it, so a reader sees the homogeneous point as
// computed.
std::string json_point(const Vec4& p) { return json_list({num(p.x), num(p.y), num(p.z), num(p.w)}); }

std::string json_vec3(const Vec3& p) { return json_list({num(p.x), num(p.y), num(p.z)}); }

std::string json_pixel(Pixel p) { return json_list({std::to_string(p.x), std::to_string(p.y)}); }

std::string json_matrix(const Matrix4& m)
{
    std::string out = "[";
    // The outer arrays are rows: the entry m[i][j] is element j of array i.
    for (int i = 0; i < 4; ++i) {
        out += i ? ", [" : "[";
        for (int j = 0; j < 4; ++j) out += (j ? ", " : "") + num(m[i][j]);
        out += "]";
    }
    return out + "]";
}

std::string json_camera(const ViewParams& c)
{
    // Window and viewport are written as a pair per axis, minimum then maximum, not as two
    // corners. A label's box further down is ordered differently: x0, y0, x1, y1.
    return "{\"projection\": \"" + std::string(c.projection == Projection::Parallel ? "parallel" : "perspective") +
           "\", \"vrp\": " + json_vec3(c.vrp) + ", \"vpn\": " + json_vec3(c.vpn) + ", \"vup\": " + json_vec3(c.vup) +
           ", \"prp\": " + json_vec3(c.prp) + ", \"window\": [" + num(c.window.u_min) + ", " + num(c.window.u_max) +
           ", " + num(c.window.v_min) + ", " + num(c.window.v_max) + "], \"front\": " + num(c.planes.front) +
           ", \"back\": " + num(c.planes.back) + ", \"viewport\": [" + std::to_string(c.viewport.x_min) + ", " +
           std::to_string(c.viewport.x_max) + ", " + std::to_string(c.viewport.y_min) + ", " +
           std::to_string(c.viewport.y_max) + "]}";
}

}  // namespace

std::string trace_json_open(const ViewParams& camera, const Trace& t)
{
    std::string out = "{\n\"format\": \"mirador3d-trace\",\n\"version\": 1,\n";
    out += "\"camera\": " + json_camera(camera) + ",\n\"matrices\": {";
    // An object keyed by step, in the order of the trace; a step held twice would repeat its key.
    for (std::size_t i = 0; i < t.matrices.size(); ++i) {
        out += (i ? ",\n  " : "\n  ") + json_string(matrix_step_key(t.matrices[i].step)) + ": " +
               json_matrix(t.matrices[i].m);
    }
    out += "\n},\n\"vertices\": [";
    for (std::size_t i = 0; i < t.vertices.size(); ++i) {
        const VertexStages& v = t.vertices[i];
        // The std::string around the literal is needed, since two character pointers cannot be
        // added. A vertex without view reference coordinates keeps the key with null, unlike the
        // optional keys of an edge, which are left out.
        out += (i ? ",\n  " : "\n  ") + std::string("{\"number\": ") + std::to_string(v.number) +
               ", \"world\": " + json_point(v.world) +
               ", \"view_reference\": " + (v.view_reference ? json_point(*v.view_reference) : "null") +
               ", \"normalized\": " + json_point(v.normalized) + "}";
    }
    out += "\n],\n\"edges\": [";
    for (std::size_t i = 0; i < t.edges.size(); ++i) {
        const TracedEdge& e = t.edges[i];
        const EdgeOutcome& o = e.outcome;
        out += (i ? ",\n  " : "\n  ") + std::string("{\"number\": ") + std::to_string(o.number) +
               ", \"from\": " + std::to_string(o.from) + ", \"to\": " + std::to_string(o.to) + ", \"outcome\": \"" +
               edge_fate_key(o.fate) + "\"";
        // For a skipped edge the clip parameters and boundaries are left out altogether, so a
        // reader must test the outcome before looking for them.
        if (o.fate != EdgeFate::Skipped) {
            out += ", \"t_enter\": " + num(o.clip.t_enter) + ", \"t_leave\": " + num(o.clip.t_leave) +
                   ", \"entered_by\": \"" + boundary_key(o.clip.enter_by) + "\", \"left_by\": \"" +
                   boundary_key(o.clip.leave_by) + "\"";
        }
        if (o.fate == EdgeFate::Rejected) out += ", \"rejected_by\": \"" + std::string(boundary_key(o.clip.rejected_by)) + "\"";
        // Depends on the visible part being present, not on the fate, so the two have to agree in
        // the trace itself.
        if (o.visible) out += ", \"visible\": [" + json_point(o.visible->p0) + ", " + json_point(o.visible->p1) + "]";
        // Both ends are needed: an edge with only one pixel gets no "pixels" key.
        if (e.from_pixel && e.to_pixel) {
            out += ", \"pixels\": [" + json_pixel(*e.from_pixel) + ", " + json_pixel(*e.to_pixel) + "]";
        }
        out += "}";
    }
    out += "\n],\n\"fault\": ";
    // The fault comes last and is written even when there is none, as null, so the text ends after
    // a complete value and a stage can follow with its comma.
    if (t.fault) {
        const FaultSite& site = t.fault->site;
        // An unknown step and a missing kind become a bare null, without quotes, so that they
        // cannot be mistaken for a key of that name.
        out += std::string("{\"step\": ") +
               (site.step == FaultStep::Unknown ? std::string("null")
                                                : "\"" + std::string(fault_step_key(site.step)) + "\"") +
               ", \"number\": " + std::to_string(site.number) + ", \"kind\": " +
               (t.fault->kind ? "\"" + std::string(fault_kind_key(*t.fault->kind)) + "\"" : std::string("null")) +
               ", \"message\": " + json_string(t.fault->message) + "}";
    } else {
        out += "null";
    }
    return out;
}

std::string trace_json_end() { return "\n}\n"; }

std::string trace_json(const ViewParams& camera, const Trace& trace)
{
    return trace_json_open(camera, trace) + trace_json_end();
}

std::string trace_json_stage(const std::string& name, const char* factor, const ViewParams& observer,
                             const std::vector<StageLine>& lines)
{
    // A null factor leaves out the key; an empty string would still write it.
    std::string out = ",\n\"stage\": {\"name\": \"" + name + "\", " +
                      (factor ? "\"factor\": " + json_string(factor) + ", " : "") +
                      "\"camera\": " + json_camera(observer) + ", \"segments\": [";
    // Without lines the array holds just a line break, which is still valid JSON.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StageLine& l = lines[i];
        out += (i ? ",\n  " : "\n  ") + std::string("{\"kind\": \"") + segment_kind_key(l.kind) +
               "\", \"edge\": " + std::to_string(l.edge) + ", \"pixels\": [" + json_pixel(l.from) + ", " +
               json_pixel(l.to) + "]}";
    }
    return out + "\n]";
}

std::string trace_json_stage_labels(const std::vector<TraceJsonLabel>& labels)
{
    std::string out = ", \"labels\": [";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // "leader" appears only when true; its absence means false.
        out += (i ? ",\n  " : "\n  ") + std::string("{\"text\": ") + json_string(labels[i].text) +
               ", \"pixel\": " + json_pixel(labels[i].at) + ", \"box\": [" + std::to_string(labels[i].box[0]) + ", " +
               std::to_string(labels[i].box[1]) + ", " + std::to_string(labels[i].box[2]) + ", " +
               std::to_string(labels[i].box[3]) + "]" + (labels[i].leader ? ", \"leader\": true" : "") + "}";
    }
    return out + "\n]";
}

}  // namespace mirador
