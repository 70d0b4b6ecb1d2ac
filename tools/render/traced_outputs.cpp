// SPDX-License-Identifier: MIT
#include "render/traced_outputs.h"

#include <string>
#include <vector>

#include "canvas/svg_surface.h"
#include "core/failure.h"
#include "canvas/png_writer.h"
#include "canvas/stage_palette.h"
#include "viewing/stages.h"
#include "viewing/trace.h"
#include "viewing/trace_text.h"

namespace mirador::render {

bool needs_trace(const Options& o)
{
    return o.format == Format::Trace || o.format == Format::Json || o.stage != Stage::Device;
}

namespace {

struct StageLine {
    SegmentKind kind;
    std::int32_t edge;
    Pixel from;
    Pixel to;
};

class StageRecorder : public StageTarget {
public:
    explicit StageRecorder(std::int32_t height) : height_(height) {}
    void stage_line(SegmentKind kind, std::int32_t edge, Pixel from, Pixel to) override
    {
        lines.push_back({kind, edge, from, to});
    }
    std::int32_t client_height() const override { return height_; }
    std::vector<StageLine> lines;

private:
    std::int32_t height_;
};

const char* stage_key(Stage s)
{
    return s == Stage::World ? "world" : s == Stage::Normalized ? "normalized" : "device";
}

// ---- JSON ----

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

std::string num(double v) { return number_text(v, NumberForm::Shortest); }

// "[a, b, ...]".
std::string json_list(std::initializer_list<std::string> items)
{
    std::string out = "[";
    for (const std::string& item : items) {
        if (out.size() > 1) out += ", ";
        out += item;
    }
    out += ']';
    return out;
}

std::string json_point(const Vec4& p) { return json_list({num(p.x), num(p.y), num(p.z), num(p.w)}); }

std::string json_vec3(const Vec3& p) { return json_list({num(p.x), num(p.y), num(p.z)}); }

std::string json_pixel(Pixel p) { return json_list({std::to_string(p.x), std::to_string(p.y)}); }

std::string json_matrix(const Matrix4& m)
{
    std::string out = "[";
    for (int i = 0; i < 4; ++i) {
        out += i ? ", [" : "[";
        for (int j = 0; j < 4; ++j) out += (j ? ", " : "") + num(m[i][j]);
        out += "]";
    }
    return out + "]";
}

std::string json_camera(const ViewParams& c)
{
    return "{\"projection\": \"" + std::string(c.projection == Projection::Parallel ? "parallel" : "perspective") +
           "\", \"vrp\": " + json_vec3(c.vrp) + ", \"vpn\": " + json_vec3(c.vpn) + ", \"vup\": " + json_vec3(c.vup) +
           ", \"prp\": " + json_vec3(c.prp) + ", \"window\": [" + num(c.window.u_min) + ", " + num(c.window.u_max) +
           ", " + num(c.window.v_min) + ", " + num(c.window.v_max) + "], \"front\": " + num(c.planes.front) +
           ", \"back\": " + num(c.planes.back) + ", \"viewport\": [" + std::to_string(c.viewport.x_min) + ", " +
           std::to_string(c.viewport.x_max) + ", " + std::to_string(c.viewport.y_min) + ", " +
           std::to_string(c.viewport.y_max) + "]}";
}

std::string json_trace(const ViewParams& camera, const Trace& t)
{
    std::string out = "{\n\"format\": \"mirador3d-trace\",\n\"version\": 1,\n";
    out += "\"camera\": " + json_camera(camera) + ",\n\"matrices\": {";
    for (std::size_t i = 0; i < t.matrices.size(); ++i) {
        out += (i ? ",\n  " : "\n  ") + json_string(matrix_step_key(t.matrices[i].step)) + ": " +
               json_matrix(t.matrices[i].m);
    }
    out += "\n},\n\"vertices\": [";
    for (std::size_t i = 0; i < t.vertices.size(); ++i) {
        const VertexStages& v = t.vertices[i];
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
        if (o.fate != EdgeFate::Skipped) {
            out += ", \"t_enter\": " + num(o.clip.t_enter) + ", \"t_leave\": " + num(o.clip.t_leave) +
                   ", \"entered_by\": \"" + boundary_key(o.clip.enter_by) + "\", \"left_by\": \"" +
                   boundary_key(o.clip.leave_by) + "\"";
        }
        if (o.fate == EdgeFate::Rejected) out += ", \"rejected_by\": \"" + std::string(boundary_key(o.clip.rejected_by)) + "\"";
        if (o.visible) out += ", \"visible\": [" + json_point(o.visible->p0) + ", " + json_point(o.visible->p1) + "]";
        if (e.from_pixel && e.to_pixel) {
            out += ", \"pixels\": [" + json_pixel(*e.from_pixel) + ", " + json_pixel(*e.to_pixel) + "]";
        }
        out += "}";
    }
    out += "\n],\n\"fault\": ";
    if (t.fault) {
        const FaultSite& site = t.fault->site;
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

std::string json_stage(Stage stage, const ViewParams& camera, const std::vector<StageLine>& lines)
{
    std::string out = ",\n\"stage\": {\"name\": \"" + std::string(stage_key(stage)) +
                      "\", \"camera\": " + json_camera(camera) + ", \"segments\": [";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StageLine& l = lines[i];
        out += (i ? ",\n  " : "\n  ") + std::string("{\"kind\": \"") + segment_kind_key(l.kind) +
               "\", \"edge\": " + std::to_string(l.edge) + ", \"pixels\": [" + json_pixel(l.from) + ", " +
               json_pixel(l.to) + "]}";
    }
    return out + "\n]}";
}

// ---- SVG of a stage ----

std::string hex_colour(Rgb c)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "#";
    for (int shift = 20; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xf];
    return out;
}

const char* kind_label(SegmentKind k)
{
    switch (k) {
    case SegmentKind::Model: return "model (kept by clipping)";
    case SegmentKind::ClippedAway: return "clipped away";
    case SegmentKind::AxisU: return "u axis";
    case SegmentKind::AxisV: return "v axis";
    case SegmentKind::AxisN: return "n axis";
    case SegmentKind::Window: return "window";
    case SegmentKind::Projector: return "projectors";
    case SegmentKind::ViewVolume: return "view volume";
    case SegmentKind::CanonicalVolume: return "canonical view volume";
    }
    return "?";
}

std::string stage_svg(Stage stage, int width, int height, const std::vector<StageLine>& lines)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n<rect width=\"" +
                      std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
                      hex_colour(kBackgroundColour) + "\"/>\n" +
                      "<g stroke-width=\"1\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\" fill=\"none\">\n";
    for (const StageLine& l : lines) {
        out += "<line x1=\"" + svg_pixel_centre(l.from.x) + "\" y1=\"" + svg_pixel_centre(l.from.y) + "\" x2=\"" + svg_pixel_centre(l.to.x) +
               "\" y2=\"" + svg_pixel_centre(l.to.y) + "\" stroke=\"" + hex_colour(stage_colour(l.kind)) + "\"/>\n";
    }
    out += "</g>\n<g font-family=\"sans-serif\" font-size=\"11\">\n";
    const std::vector<SegmentKind> legend =
        stage == Stage::World
            ? std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::AxisU,
                                       SegmentKind::AxisV, SegmentKind::AxisN, SegmentKind::Window,
                                       SegmentKind::Projector, SegmentKind::ViewVolume}
            : std::vector<SegmentKind>{SegmentKind::Model, SegmentKind::ClippedAway, SegmentKind::CanonicalVolume};
    int y = 14;
    for (const SegmentKind k : legend) {
        const std::string colour = hex_colour(stage_colour(k));
        out += "<line x1=\"6\" y1=\"" + std::to_string(y - 4) + "\" x2=\"22\" y2=\"" + std::to_string(y - 4) +
               "\" stroke=\"" + colour + "\" stroke-width=\"2\"/><text x=\"26\" y=\"" + std::to_string(y) +
               "\" fill=\"" + colour + "\">" + kind_label(k) + "</text>\n";
        y += 14;
    }
    return out + "</g>\n</svg>\n";
}

class TracedOutput final : public Output {
public:
    TracedOutput(const Options& o, const ViewerState& state, io::OutputFile& file)
        : o_(o), state_(state), file_(file), surface_(o.height)
    {
    }
    Surface& surface() override { return surface_; }
    DrawingObserver* observer() override { return &recorder_; }
    bool whole_after_fault() const override { return o_.format == Format::Trace || o_.format == Format::Json; }

    void finish() override
    {
        const Trace& trace = recorder_.trace();
        std::string out;
        if (o_.format == Format::Trace) out = trace_text(state_.params, trace, o_.exact ? NumberForm::Hexadecimal : NumberForm::Shortest);
        if (o_.format == Format::Json) out = json_trace(state_.params, trace);

        if (o_.stage != Stage::Device) {
            // Written even when the stage cannot be drawn: the trace first.
            std::vector<StageSegment> segments;
            ViewParams camera;
            StageRecorder lines(o_.height);
            try {
                segments = o_.stage == Stage::World ? world_stage(state_.params, state_.model, trace)
                                                    : normalized_stage(trace);
                camera = stage_camera(segments, o_.stage == Stage::World ? kWorldStageView : kNormalizedStageView, {0, o_.width, 0, o_.height},
                                      o_.stage == Stage::Normalized);
                draw_stage(camera, segments, lines);
            } catch (const Failure&) {
                write_text(out + (o_.format == Format::Json ? "\n}\n" : ""));
                throw;
            }
            switch (o_.format) {
            case Format::Trace:
                out += "stage " + std::string(stage_key(o_.stage)) + "\n";
                for (const StageLine& l : lines.lines) out += stage_line_text(l);
                break;
            case Format::Json: out += json_stage(o_.stage, camera, lines.lines); break;
            case Format::Lines:
                for (const StageLine& l : lines.lines) out += stage_line_text(l);
                break;
            case Format::Svg: out = stage_svg(o_.stage, o_.width, o_.height, lines.lines); break;
            case Format::Png: {
                Image image(o_.width, o_.height, stage_palette());
                ImageSurface pen(image);
                for (const StageLine& l : lines.lines) {
                    pen.set_pen(stage_pen(l.kind));
                    pen.move_to(l.from);
                    pen.line_to(l.to);
                }
                write_png(image, [&](const unsigned char* bytes, std::size_t count) {
                    file_.stream().write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
                    file_.check();
                });
                return;
            }
            }
        }
        if (o_.format == Format::Json) out += "\n}\n";
        write_text(out);
    }

private:
    static std::string stage_line_text(const StageLine& l)
    {
        return std::to_string(l.edge) + " " + std::to_string(l.from.x) + " " + std::to_string(l.from.y) + " " +
               std::to_string(l.to.x) + " " + std::to_string(l.to.y) + " " + segment_kind_key(l.kind) + "\n";
    }

    void write_text(const std::string& s)
    {
        file_.stream() << s;
        file_.check();
    }

    const Options& o_;
    const ViewerState& state_;
    io::OutputFile& file_;
    NoPicture surface_;
    TraceRecorder recorder_;
};

}  // namespace

std::unique_ptr<Output> make_traced_output(const Options& o, const ViewerState& state, io::OutputFile& file)
{
    return std::make_unique<TracedOutput>(o, state, file);
}

}  // namespace mirador::render
