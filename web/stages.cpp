// SPDX-License-Identifier: MIT
#include "stages.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "canvas/image_surface.h"
#include "canvas/step_svg.h"
#include "canvas/svg_surface.h"
#include "core/printable.h"
#include "core/report.h"
#include "geometry/numeric.h"
#include "page.h"
#include "view_settings/text_to_number.h"
#include "viewing/steps.h"
#include "viewing/trace_json.h"
#include "viewing/trace_text.h"

using emscripten::val;

namespace mirador::web {

namespace {

// The stage pictures of "Etapas", drawn with the stage colours.
class PenTarget : public StageTarget {
public:
    explicit PenTarget(Image& image) : image_(image), pen_(image) {}
    void stage_line(SegmentKind kind, std::int32_t, Pixel from, Pixel to) override
    {
        pen_.set_pen(stage_pen(kind));
        pen_.move_to(from);
        pen_.line_to(to);
    }
    std::int32_t client_height() const override { return image_.height(); }

private:
    Image& image_;
    ImageSurface pen_;
};

val image_rgba(const Image& image)
{
    std::string bytes(std::size_t(image.width()) * image.height() * 4, '\0');
    const ColourIndex* px = image.pixels();
    for (std::size_t i = 0; i < std::size_t(image.width()) * image.height(); ++i) {
        const Rgb c = image.palette()[px[i]];
        bytes[4 * i] = static_cast<char>(c >> 16);
        bytes[4 * i + 1] = static_cast<char>(c >> 8);
        bytes[4 * i + 2] = static_cast<char>(c);
        bytes[4 * i + 3] = static_cast<char>(255);
    }
    return val::global("Uint8ClampedArray")
        .new_(val(emscripten::typed_memory_view(bytes.size(),
                                                reinterpret_cast<const unsigned char*>(bytes.data()))));
}

// One stage picture: {rgba} or {failure}.
val stage_picture(const std::vector<StageSegment>& segments, const StageView& view, bool fit_canonical)
{
    val out = val::object();
    Image image(kStageSide, kStageSide, stage_palette());
    try {
        const ViewParams camera = stage_camera(segments, view, {0, kStageSide, 0, kStageSide}, fit_canonical);
        PenTarget target(image);
        draw_stage(camera, segments, target);
    } catch (const Failure& f) {
        out.set("failure", report_text(f.what()));
    }
    out.set("rgba", image_rgba(image));
    out.set("side", kStageSide);
    return out;
}

// A number rounded to four places, half away from zero, from its exact
// digits: in the fixed form, or with one digit before the point and an
// exponent of at least two digits ("1.2346e+07"); trailing zeros are cut.
std::string rounded_number(double v, bool scientific)
{
    // Sixty places hold every digit that decides the rounding: a double
    // that is not halfway between two texts is farther from halfway than
    // 10^-60 at every magnitude these forms are used for.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, scientific ? "%.60e" : "%.60f", std::fabs(v));
    std::string text = buffer;
    int exponent = 0;
    if (const std::size_t e = text.find('e'); e != std::string::npos) {
        exponent = std::atoi(text.c_str() + e + 1);
        text.resize(e);
    }
    const std::size_t point = text.find('.');
    std::string digits = text.substr(0, point) + text.substr(point + 1, 4);
    if (text[point + 5] >= '5') {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) digits.insert(digits.begin(), '1');
        else ++digits[i - 1];
    }
    std::size_t whole = digits.size() - 4;
    if (scientific && whole > 1) {  // 9.99995e+07 became 10.0000e+07
        digits.pop_back();
        whole = 1;
        ++exponent;
    }
    std::string out = (v < 0 ? "-" : "") + digits.substr(0, whole);
    std::string fraction = digits.substr(whole);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) out += "." + fraction;
    if (scientific) {
        char e[16];
        std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    }
    return out;
}

// A number as the tables and the factor of "Etapas" show it: every digit
// for `exact` (and for a number that is not finite), else rounded to four
// places, with an exponent from 10^7 on and 0 for what rounds to zero;
// with the page's decimal separator.
std::string table_number(double v, bool exact, const std::string& separator)
{
    std::string out;
    if (exact || !std::isfinite(v)) {
        out = number_text(v, NumberForm::Shortest);
    } else if (std::fabs(v) < 5e-5) {
        out = "0";
    } else {
        out = rounded_number(v, std::fabs(v) >= 1e7);
        if (out == "-0") out = "0";
    }
    if (separator != ".") {
        if (const std::size_t point = out.find('.'); point != std::string::npos) out.replace(point, 1, separator);
    }
    return out;
}

// A table's cell of numbers: [as shown, exact], the exact text for the
// cell's tooltip.
template <typename Text>
val cell(Text text, bool exact)
{
    val out = val::array();
    out.call<void>("push", text(exact));
    out.call<void>("push", text(true));
    return out;
}

val number_cell(double v, bool exact, const std::string& separator)
{
    return cell([&](bool e) { return table_number(v, e, separator); }, exact);
}

// "(x, y, z, w)", or "(x; y; z; w)" with a decimal comma.
val point_cell(const Vec4& p, bool exact, const std::string& separator)
{
    return cell(
        [&](bool e) {
            const std::string between = separator == "," ? "; " : ", ";
            return "(" + table_number(p.x, e, separator) + between + table_number(p.y, e, separator) + between +
                   table_number(p.z, e, separator) + between + table_number(p.w, e, separator) + ")";
        },
        exact);
}

val matrix_rows(const Matrix4& m, bool exact, const std::string& separator)
{
    val rows = val::array();
    for (int r = 0; r < 4; ++r) {
        val row = val::array();
        for (int c = 0; c < 4; ++c) row.call<void>("push", number_cell(m[r][static_cast<std::size_t>(c)], exact, separator));
        rows.call<void>("push", row);
    }
    return rows;
}

// The outcomes and planes of the edge table, as "Etapas" names them.
std::string fate_label(EdgeFate fate)
{
    switch (fate) {
    case EdgeFate::Inside: return "dentro";
    case EdgeFate::Clipped: return "recortada";
    case EdgeFate::Rejected: return "rechazada";
    case EdgeFate::Skipped: return "omitida";
    }
    return {};
}

std::string boundary_label(Boundary b)
{
    switch (b) {
    case Boundary::None: return "ninguno";
    case Boundary::Left: return "izquierdo x=-w";
    case Boundary::Right: return "derecho x=w";
    case Boundary::Bottom: return "inferior y=-w";
    case Boundary::Top: return "superior y=w";
    case Boundary::Front: return "frontal z=0";
    case Boundary::Back: return "trasero z=-w";
    }
    return {};
}

// Why a picture of "Etapas" cannot be drawn, in a few Spanish words: an
// arithmetic fault by its kind, another failure by its message.
std::string failure_in_words(const std::exception& failure)
{
    if (const auto* fault = dynamic_cast<const FloatFault*>(&failure)) {
        switch (fault->kind()) {
        case FaultKind::InvalidOperation: return "una operación no válida";
        case FaultKind::DivisionByZero: return "una división por cero";
        case FaultKind::Overflow: return "un desbordamiento";
        }
    }
    if (dynamic_cast<const ConversionError*>(&failure) != nullptr) return "un texto que no es un número";
    std::string message = box_message(failure);
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return message;
}

// The label of a step picture as the viewer shows it, in Spanish.
std::string spanish_label(LabelKind kind, StageStep step, Projection projection)
{
    switch (kind) {
    case LabelKind::Prp: return projection == Projection::Perspective ? "ojo (PRP)" : "PRP";
    case LabelKind::Window: return "ventana";
    default: return label_text(kind, step, projection);
    }
}

// What each step shows: the factor it applies, named as the step table
// names its matrix, and what the volume has become.
std::string step_caption(StageStep step, Projection projection)
{
    if (step == StageStep::Camera) return "el mundo: el modelo, la cámara y los ejes x, y, z";
    std::string caption = std::string("tras ") + stage_step_factor(step) + ", " +
                          std::string(step_row(*stage_step_matrix(step)).spanish);
    if (step == StageStep::Scale) {
        caption += projection == Projection::Perspective ? ": el volumen canónico de perspectiva"
                                                         : ": el volumen canónico paralelo";
    } else if (step == StageStep::Canonical) {
        caption += ": el volumen canónico paralelo que usa el recorte";
    }
    return caption;
}

// The factor a step applies, as the trace holds it: its name on the first
// row, each column right-aligned to its widest number; the device
// picture's also says how a pixel comes from X', Y', W'.
std::string factor_text(const Matrix4& m, const std::string& name, bool device, std::int32_t height, bool exact,
                        const std::string& separator)
{
    std::string cells[4][4];
    std::size_t widths[4] = {};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            cells[r][c] = table_number(m[r][static_cast<std::size_t>(c)], exact, separator);
            widths[c] = std::max(widths[c], cells[r][c].size());
        }
    }
    const std::string head = name + " =";
    std::string out;
    for (int r = 0; r < 4; ++r) {
        out += r == 0 ? head : std::string(head.size(), ' ');
        for (int c = 0; c < 4; ++c) out += " " + std::string(widths[c] - cells[r][c].size(), ' ') + cells[r][c];
        if (r == 0 && device) out += "   píxel: x = X'/W', fila = " + std::to_string(height) + " − Y'/W'";
        if (r < 3) out += "\n";
    }
    return out;
}

// The steps the slider goes through: the steps of the projection, then the
// device picture, which `wanted` names as kStageStepCount. A wanted step
// the projection has not shows the last one before it; none (-1) the last
// step before the device picture.
int step_position(const std::vector<StageStep>& steps, int wanted)
{
    const int last = static_cast<int>(steps.size());
    if (wanted >= kStageStepCount) return last;
    int at = last - 1;
    if (wanted >= 0) {
        while (at > 0 && static_cast<int>(steps[static_cast<std::size_t>(at)]) > wanted) --at;
    }
    return at;
}

// Draws the step picture of `stage` through `observer` into what the page
// shows and saves.
void draw_step(Page::StepShown& shown, const StepStage& stage, const ViewParams& observer)
{
    shown.lines = stage_lines(observer, stage.segments, kStageSide);
    shown.labels = place_labels(observer, stage.labels, kStageSide);
    ImageSurface pen(shown.picture);
    for (const StageLine& l : shown.lines) {
        pen.set_pen(stage_pen(l.kind));
        pen.move_to(l.from);
        pen.line_to(l.to);
    }
}

// The step picture as the page paints it: {rgba, width, height, labels
// [{text, x, y}], failure, device}.
val shown_step(const Page::StepShown& shown)
{
    val out = val::object();
    out.set("rgba", image_rgba(shown.picture));
    out.set("width", shown.picture.width());
    out.set("height", shown.picture.height());
    out.set("device", !shown.step.has_value());
    val labels = val::array();
    if (shown.step) {
        for (const PlacedLabel& l : shown.labels) {
            val label = val::object();
            label.set("text", spanish_label(l.kind, *shown.step, shown.projection));
            label.set("x", l.at.x);
            label.set("y", l.at.y);
            labels.call<void>("push", label);
        }
    }
    out.set("labels", labels);
    if (!shown.failure.empty()) out.set("failure", shown.failure);
    return out;
}

}  // namespace

// "Etapas": the last redraw again, onto no picture, with its trace: the two
// stage pictures (world with its azimuth and elevation, normalized), the
// matrices, vertices and edges in the number form `exact` asks for, and
// the fault that ended it. The trace is kept for the step view.
val stages(double world_azimuth, double world_elevation, double world_zoom, double normalized_azimuth,
           double normalized_elevation, double normalized_zoom, bool exact)
{
    Page& p = page();
    val out = val::object();
    p.move.reset();
    if (p.before_drawing) {
        p.traced.reset();
        val before = val::object();
        before.set("message", report_text(p.before_drawing->message));
        before.set("inWords", p.before_drawing->in_words);
        val hints = val::array();
        for (const std::string& h : p.before_drawing->hints) hints.call<void>("push", h);
        before.set("hints", hints);
        out.set("beforeDrawing", before);
        return out;
    }
    NoPicture surface(kSide);
    TraceRecorder recorder;
    val hints = val::array();
    try {
        redraw(p.state.params, p.state.model, surface, &recorder);
        // A drawing without a fault comes with its warnings.
        val warnings = val::array();
        for (const std::string& h : warn(context_of(p), tally_edges(recorder.trace())).hints) {
            warnings.call<void>("push", h + ".");
        }
        out.set("warnings", warnings);
    } catch (const Failure& failure) {
        for (const std::string& h : diagnose(failure, context_of(p)).hints) hints.call<void>("push", as_sentence(h));
    } catch (const std::bad_alloc&) {
    }
    out.set("hints", hints);
    const Trace& trace = recorder.trace();
    p.traced = std::make_unique<Page::Traced>(Page::Traced{p.state.params, p.state.model, trace});
    try {
        out.set("world", stage_picture(world_stage(p.state.params, p.state.model, trace),
                                       {world_azimuth, world_elevation, world_zoom}, false));
    } catch (const Failure& f) {
        val w = val::object();
        w.set("failure", report_text(f.what()));
        out.set("world", w);
    }
    out.set("normalized", stage_picture(normalized_stage(trace),
                                        {normalized_azimuth, normalized_elevation, normalized_zoom}, true));
    const std::string& sep = p.separator;
    val matrices = val::array();
    for (const TracedMatrix& m : trace.matrices) {
        val item = val::object();
        item.set("label", std::string(step_row(m.step).formula));
        item.set("meaning", std::string(step_row(m.step).spanish));
        item.set("rows", matrix_rows(m.m, exact, sep));
        matrices.call<void>("push", item);
    }
    out.set("matrices", matrices);
    // The viewport matrix ends with the row that turns X', Y', W' into a
    // pixel, counted down from the top.
    if (trace.find(MatrixStep::Viewport) != nullptr) {
        out.set("pixelRow", "fila = " + std::to_string(p.state.params.viewport.y_max) + " − Y'/W'");
    }
    val vertices = val::array();
    for (const VertexStages& v : trace.vertices) {
        val item = val::object();
        item.set("number", v.number);
        item.set("world", point_cell(v.world, exact, sep));
        if (v.view_reference) item.set("viewReference", point_cell(*v.view_reference, exact, sep));
        item.set("normalized", point_cell(v.normalized, exact, sep));
        vertices.call<void>("push", item);
    }
    out.set("vertices", vertices);
    // "Visión (u, v, n, w)": with a decimal comma the axes are set apart by
    // semicolons, as the numbers are.
    const auto axes = [&](std::string list) {
        if (sep == ",") std::replace(list.begin(), list.end(), ',', ';');
        return list;
    };
    val headers = val::array();
    for (const std::string& h : {std::string("Nº"), "Mundo (" + axes("x, y, z, w") + ")",
                                 "Visión (" + axes("u, v, n, w") + ")", "Normalizadas (" + axes("x, y, z, w") + ")"}) {
        headers.call<void>("push", h);
    }
    out.set("vertexHeaders", headers);
    val edges = val::array();
    for (const TracedEdge& e : trace.edges) {
        const EdgeOutcome& o = e.outcome;
        val item = val::object();
        item.set("number", o.number);
        item.set("vertices", std::to_string(o.from) + "-" + std::to_string(o.to));
        item.set("fate", o.fate == EdgeFate::Rejected ? fate_label(o.fate) + " (" + boundary_label(o.clip.rejected_by) + ")"
                                                      : fate_label(o.fate));
        // The plane that moved each end, if one did.
        if (o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped) {
            const auto end = [&](double t, Boundary by) {
                return cell(
                    [&](bool ex) {
                        const std::string n = table_number(t, ex, sep);
                        return by == Boundary::None ? n : n + " (" + boundary_label(by) + ")";
                    },
                    exact);
            };
            item.set("enter", end(o.clip.t_enter, o.clip.enter_by));
            item.set("leave", end(o.clip.t_leave, o.clip.leave_by));
        }
        if (e.from_pixel && e.to_pixel) {
            item.set("pixels", "(" + std::to_string(e.from_pixel->x) + ", " + std::to_string(e.from_pixel->y) + ") → (" +
                                   std::to_string(e.to_pixel->x) + ", " + std::to_string(e.to_pixel->y) + ")");
        }
        edges.call<void>("push", item);
    }
    out.set("edges", edges);
    if (trace.fault) {
        out.set("fault", report_text(trace.fault->message));
        out.set("faultInWords", fault_in_words(*trace.fault));
        out.set("faultStep", step_label(trace.fault->site, Language::Spanish));
    }
    return out;
}

// The step view of "Etapas" over the last trace: `wanted` names the step
// to show (a StageStep, kStageStepCount for the device picture, -1 for the
// first showing), seen from azimuth, elevation and zoom. Returns {nothing}
// when the last redraw drew nothing, else {steps (the slider's StageStep
// numbers, the device picture after them), position, caption, factor,
// picture}.
val step_view(int wanted, double azimuth, double elevation, double zoom, bool exact)
{
    Page& p = page();
    p.move.reset();
    val out = val::object();
    if (!p.traced) {
        out.set("nothing", true);
        return out;
    }
    const Page::Traced& t = *p.traced;
    const std::vector<StageStep> steps = stage_steps(t.camera.projection);
    val numbers = val::array();
    for (const StageStep s : steps) numbers.call<void>("push", static_cast<int>(s));
    out.set("steps", numbers);
    const int position = step_position(steps, wanted);
    out.set("position", position);
    const std::optional<StageStep> step =
        position < static_cast<int>(steps.size()) ? std::optional(steps[static_cast<std::size_t>(position)]) : std::nullopt;
    std::string caption =
        "Paso " + std::to_string(position + 1) + " de " + std::to_string(steps.size() + 1) + ": ";
    Page::StepShown& shown = p.step_shown;
    shown.step = step;
    shown.projection = t.camera.projection;
    shown.lines.clear();
    shown.labels.clear();
    shown.failure.clear();
    const Matrix4* factor = nullptr;
    std::string factor_name;
    if (step) {
        caption += step_caption(*step, t.camera.projection);
        if (shown.picture.width() != kStageSide || shown.picture.height() != kStageSide) {
            shown.picture = Image(kStageSide, kStageSide, stage_palette());
        }
        shown.picture.fill(0);
        try {
            const StepStage stage = step_stage(*step, t.camera, t.model, t.trace);
            draw_step(shown, stage, step_camera(stage, {azimuth, elevation, zoom}, {0, kStageSide, 0, kStageSide}));
        } catch (const Failure& f) {
            shown.failure = failure_in_words(f);
            shown.lines.clear();
            shown.labels.clear();
            shown.picture.fill(0);
        }
        if (const auto matrix = stage_step_matrix(*step)) {
            factor = t.trace.find(*matrix);
            factor_name = stage_step_factor(*step);
        }
    } else {
        caption += "la ventana de dispositivo: los píxeles, con la fila contada hacia abajo";
        // The trace's pixels on a picture of the viewport's size.
        const DeviceViewport& v = t.camera.viewport;
        shown.picture = Image(std::clamp(v.x_max - v.x_min, 1, 4096), std::clamp(v.y_max - v.y_min, 1, 4096),
                              {kBackgroundColour, kLineColour});
        ImageSurface pen(shown.picture);
        for (const TracedEdge& e : t.trace.edges) {
            if (!e.from_pixel || !e.to_pixel) continue;
            pen.move_to(*e.from_pixel);
            pen.line_to(*e.to_pixel);
            shown.lines.push_back({SegmentKind::Model, e.outcome.number, *e.from_pixel, *e.to_pixel});
        }
        factor = t.trace.find(MatrixStep::Viewport);
        factor_name = "Viewport";
    }
    out.set("caption", caption);
    std::string matrix;
    if (factor) {
        matrix = factor_text(*factor, factor_name, !step, t.camera.viewport.y_max, exact, p.separator);
    } else if (step && *step == StageStep::Camera) {
        matrix = "Coordenadas del mundo:\nninguna matriz todavía.";
    }
    out.set("factor", matrix);
    out.set("picture", shown_step(shown));
    return out;
}

// A move from the step `from` to its neighbour `to` (StageStep numbers):
// both steps under one observer fitted to both. False when the two cannot
// be moved between (Canonical, a step not drawn); the frames then come
// from move_frame.
bool start_move(int from, int to, double azimuth, double elevation, double zoom)
{
    Page& p = page();
    p.move.reset();
    if (!p.traced || from < 0 || to < 0 || from >= kStageStepCount || to >= kStageStepCount) return false;
    const auto a = static_cast<StageStep>(from);
    const auto b = static_cast<StageStep>(to);
    if (a == StageStep::Canonical || b == StageStep::Canonical) return false;
    const Page::Traced& t = *p.traced;
    try {
        StepStage before = step_stage(a, t.camera, t.model, t.trace);
        StepStage after = step_stage(b, t.camera, t.model, t.trace);
        if (!between_steps(before, after, 0)) return false;
        const ViewParams observer =
            steps_camera(before, after, {azimuth, elevation, zoom}, {0, kStageSide, 0, kStageSide});
        p.move = Page::Move{std::move(before), std::move(after), observer};
    } catch (const Failure&) {
        return false;
    }
    return true;
}

// The frame of the move at the fraction t (0 to 1) of the way: the step
// picture as step_view's, or null when there is no move.
val move_frame(double t)
{
    Page& p = page();
    if (!p.move) return val::null();
    Page::StepShown& shown = p.step_shown;
    shown.picture.fill(0);
    shown.lines.clear();
    shown.labels.clear();
    const double at = std::clamp(t, 0.0, 1.0);
    const std::optional<StepStage> frame = between_steps(p.move->from, p.move->to, at);
    if (!frame) return val::null();
    shown.step = at < 1 ? p.move->from.step : p.move->to.step;
    try {
        draw_step(shown, *frame, p.move->observer);
    } catch (const Failure&) {
        return val::null();
    }
    return shown_step(shown);
}

// Where the labels of a step picture go: `boxes` holds each label's point
// and size (x, y, width, height, ...), the answer each box's top left
// corner (x, y, ...), as place_label_boxes puts them in the picture.
val label_boxes(const val& boxes)
{
    const std::vector<int> flat = emscripten::vecFromJSArray<int>(boxes);
    std::vector<Pixel> points;
    std::vector<std::pair<int, int>> sizes;
    for (std::size_t i = 0; i + 3 < flat.size(); i += 4) {
        points.push_back({flat[i], flat[i + 1]});
        sizes.push_back({flat[i + 2], flat[i + 3]});
    }
    val out = val::array();
    for (const LabelBox& b : place_label_boxes(points, sizes, kStageSide, kStageSide)) {
        out.call<void>("push", b.x);
        out.call<void>("push", b.y);
    }
    return out;
}

// The legend of the stage pictures: each kind's Spanish name and colour
// ("#rrggbb"), in the order of the kinds.
val legend()
{
    val out = val::array();
    for (const SegmentKindRow& row : kSegmentKinds) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(stage_colour(row.kind)));
        val item = val::object();
        item.set("name", std::string(row.spanish));
        item.set("colour", std::string(colour));
        out.call<void>("push", item);
    }
    return out;
}

// "Guardar etapa...": the step picture as last shown, {ok, svg} as SVG
// for `svg` (the step with its labels in English, as the renderer writes
// it; the device picture as the scene's SVG), else {ok, picture} for the
// page's PNG writer.
val save_stage_command(bool svg)
{
    Page& p = page();
    return run(p, false, {}, [&] {
        const Page::StepShown& shown = p.step_shown;
        if (!p.traced || !shown.failure.empty()) throw Failure("Cannot save a stage that cannot be drawn");
        val out = succeeded();
        if (!svg) {
            out.set("picture", picture_for_png(shown.picture));
        } else if (!shown.step) {
            std::ostringstream text;
            SvgSurface surface(text, shown.picture.width(), shown.picture.height());
            for (const StageLine& l : shown.lines) {
                surface.move_to(l.from);
                surface.line_to(l.to);
            }
            surface.close();
            out.set("svg", text.str());
        } else {
            std::vector<SvgLabel> labels;
            for (const PlacedLabel& l : shown.labels) {
                labels.push_back({label_text(l.kind, *shown.step, shown.projection), l.at});
            }
            out.set("svg", step_svg(kStageSide, kStageSide, shown.lines, labels));
        }
        return out;
    });
}

// "Guardar traza...": the last trace as JSON for `json`, else as text, as
// the renderer's --format json and --format trace write it.
val save_trace_command(bool json)
{
    Page& p = page();
    return run(p, false, {}, [&] {
        if (!p.traced) throw Failure("There is no trace to save");
        const Page::Traced& t = *p.traced;
        val out = succeeded();
        out.set("text", json ? trace_json(t.camera, t.trace) : trace_text(t.camera, t.trace, NumberForm::Shortest));
        return out;
    });
}

}  // namespace mirador::web
