// SPDX-License-Identifier: MIT
#include "stages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "app/stages_view.h"
#include "app/texts.h"
#include "canvas/image_surface.h"
#include "canvas/label_layout.h"
#include "canvas/line.h"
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
        out.set("failure", app::cannot_draw_stage(app::failure_in_words(f)));
    }
    out.set("rgba", image_rgba(image));
    out.set("side", kStageSide);
    return out;
}

std::string text(std::string_view s) { return std::string(s); }

// A table's cell of numbers: [as shown, exact], the exact text for the
// cell's tooltip.
template <typename Text>
val cell(Text text_of, const app::TableNumbers& numbers)
{
    app::TableNumbers exact = numbers;
    exact.exact = true;
    val out = val::array();
    out.call<void>("push", text_of(numbers));
    out.call<void>("push", text_of(exact));
    return out;
}

val matrix_rows(const Matrix4& m, const app::TableNumbers& numbers)
{
    val rows = val::array();
    for (int r = 0; r < 4; ++r) {
        val row = val::array();
        for (int c = 0; c < 4; ++c) {
            const double v = m[r][static_cast<std::size_t>(c)];
            row.call<void>("push", cell([&](const app::TableNumbers& n) { return app::table_number(v, n); }, numbers));
        }
        rows.call<void>("push", row);
    }
    return rows;
}

template <typename Texts>
val array_of(const Texts& texts)
{
    val out = val::array();
    for (const auto& t : texts) out.call<void>("push", std::string(t));
    return out;
}

// Draws the step picture of `stage` through `observer` into what the page
// shows and saves.
void draw_step(Page::StepShown& shown, const StepStage& stage, const ViewParams& observer)
{
    shown.lines = stage_lines(observer, stage.segments, kStageSide);
    shown.labels = place_labels(observer, stage.labels, kStageSide);
    // The lines as wide as the renderer's step pictures draw them.
    const int wide = stage_line_width(kStageSide, kStageSide);
    for (const StageLine& l : shown.lines) draw_wide_line(shown.picture, l.from, l.to, stage_pen(l.kind), wide);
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
    const bool device = !shown.step.has_value();
    val labels = val::array();
    if (shown.step) {
        for (const PlacedLabel& l : shown.labels) {
            val label = val::object();
            label.set("text", text(app::picture_label(l.kind, *shown.step, shown.projection)));
            label.set("x", l.at.x);
            label.set("y", l.at.y);
            labels.call<void>("push", label);
        }
    }
    out.set("labels", labels);
    if (device) out.set("note", app::device_note());
    if (!shown.failure.empty()) {
        out.set("failure", shown.failure);
        out.set("failureText", app::cannot_draw_stage(shown.failure));
    }
    return out;
}

}  // namespace

// "Etapas": the last redraw again, onto no picture, with its trace: the two
// stage pictures (world with its azimuth and elevation, normalized), the
// matrices, vertices and edges in the number form `exact` asks for, and
// the status line. The trace is kept for the step view.
val stages(double world_azimuth, double world_elevation, double world_zoom, double normalized_azimuth,
           double normalized_elevation, double normalized_zoom, bool exact)
{
    Page& p = page();
    app::StagesView& view = p.stages;
    view.set_separator(p.separator);
    view.set_exact(exact);
    val out = val::object();
    p.move.reset();
    const app::LastRedraw last = p.last_redraw();
    if (last.stopped) {
        view.show_stopped(*last.stopped);
        val before = val::object();
        before.set("status", view.status());
        before.set("nothing", app::nothing_to_show());
        out.set("beforeDrawing", before);
        return out;
    }
    view.show(last);
    const Trace& trace = view.trace();
    try {
        out.set("world", stage_picture(world_stage(p.state().params, p.state().model, trace),
                                       {world_azimuth, world_elevation, world_zoom}, false));
    } catch (const Failure& f) {
        val w = val::object();
        w.set("failure", app::cannot_draw_stage(app::failure_in_words(f)));
        out.set("world", w);
    }
    out.set("normalized", stage_picture(normalized_stage(trace),
                                        {normalized_azimuth, normalized_elevation, normalized_zoom}, true));
    const app::TableNumbers& numbers = view.numbers();
    val matrices = val::array();
    for (const TracedMatrix& m : trace.matrices) {
        val item = val::object();
        item.set("label", std::string(step_row(m.step).formula));
        item.set("meaning", std::string(step_row(m.step).spanish));
        item.set("viewport", m.step == MatrixStep::Viewport);
        item.set("rows", matrix_rows(m.m, numbers));
        matrices.call<void>("push", item);
    }
    out.set("matrices", matrices);
    // The viewport matrix ends with the row that turns X', Y', W' into a
    // pixel, counted down from the top.
    if (trace.find(MatrixStep::Viewport) != nullptr) {
        const app::PixelRowTexts row = app::pixel_row(p.state().params.viewport.y_max);
        out.set("pixelRow", array_of(std::array<std::string, 3>{row.name, row.column, row.row}));
    }
    val vertices = val::array();
    for (const VertexStages& v : trace.vertices) {
        val item = val::object();
        item.set("number", v.number);
        item.set("world", cell([&](const app::TableNumbers& n) { return app::point_text(v.world, n); }, numbers));
        if (v.view_reference) {
            item.set("viewReference",
                     cell([&](const app::TableNumbers& n) { return app::point_text(*v.view_reference, n); }, numbers));
        }
        item.set("normalized", cell([&](const app::TableNumbers& n) { return app::point_text(v.normalized, n); }, numbers));
        vertices.call<void>("push", item);
    }
    out.set("vertices", vertices);
    out.set("vertexHeaders", array_of(app::vertex_headers(numbers.separator)));
    out.set("edgeHeaders", array_of(app::edge_headers()));
    out.set("tableTitles", array_of(app::table_titles()));
    val edges = val::array();
    for (std::size_t row = 0; row < trace.edges.size(); ++row) {
        const EdgeOutcome& o = trace.edges[row].outcome;
        const auto column = [&](int c) {
            return cell(
                [&](const app::TableNumbers& n) {
                    return app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), c, n, 0);
                },
                numbers);
        };
        val item = val::object();
        item.set("number", o.number);
        item.set("vertices", app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), 1, numbers, 0));
        item.set("fate", app::edge_result(o));
        // The plane that moved each end, if one did.
        if (o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped) {
            item.set("enter", column(3));
            item.set("leave", column(4));
        }
        const std::string pixels = app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), 5, numbers, 0);
        if (!pixels.empty()) item.set("pixels", pixels);
        edges.call<void>("push", item);
    }
    out.set("edges", edges);
    out.set("status", view.status());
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
    app::StagesView& view = p.stages;
    p.move.reset();
    val out = val::object();
    if (!view.drawn()) {
        out.set("nothing", app::nothing_to_show());
        return out;
    }
    view.set_exact(exact);
    view.want_step(wanted);
    val numbers = val::array();
    for (const StageStep s : view.steps()) numbers.call<void>("push", static_cast<int>(s));
    out.set("steps", numbers);
    out.set("position", view.position());
    const std::optional<StageStep> step = view.step();
    Page::StepShown& shown = p.step_shown;
    shown.step = step;
    shown.projection = view.camera().projection;
    shown.lines.clear();
    shown.labels.clear();
    shown.failure.clear();
    if (step) {
        if (shown.picture.width() != kStageSide || shown.picture.height() != kStageSide) {
            shown.picture = Image(kStageSide, kStageSide, stage_palette());
        }
        shown.picture.fill(0);
        try {
            const StepStage stage = view.stage();
            draw_step(shown, stage, step_camera(stage, {azimuth, elevation, zoom}, {0, kStageSide, 0, kStageSide}));
        } catch (const Failure& f) {
            shown.failure = app::failure_in_words(f);
            shown.lines.clear();
            shown.labels.clear();
            shown.picture.fill(0);
        }
    } else {
        // The trace's pixels on a picture of the viewport's size.
        const DeviceViewport& v = view.camera().viewport;
        shown.picture = Image(std::clamp(v.x_max - v.x_min, 1, 4096), std::clamp(v.y_max - v.y_min, 1, 4096),
                              {kBackgroundColour, kLineColour});
        ImageSurface pen(shown.picture);
        for (const TracedEdge& e : view.trace().edges) {
            if (!e.from_pixel || !e.to_pixel) continue;
            pen.move_to(*e.from_pixel);
            pen.line_to(*e.to_pixel);
            shown.lines.push_back({SegmentKind::Model, e.outcome.number, *e.from_pixel, *e.to_pixel});
        }
    }
    out.set("caption", view.caption());
    out.set("factor", view.factor());
    out.set("picture", shown_step(shown));
    return out;
}

namespace {

int step_number(const app::StagesView& view)
{
    const std::optional<StageStep> step = view.step();
    return step ? static_cast<int>(*step) : kStageStepCount;
}

// The frame of a move as step_view draws a step, or null.
val motion_picture(const app::StageMotion& frame, const StageView& observer)
{
    Page& p = page();
    const app::StagesView& view = p.stages;
    const DeviceViewport square{0, kStageSide, 0, kStageSide};
    if (!p.move || p.move->from_position != frame.from || p.move->to_position != frame.to) {
        p.move.reset();
        try {
            StepStage from = view.stage_of(*view.step_at(frame.from));
            StepStage to = view.stage_of(*view.step_at(frame.to));
            if (!between_steps(from, to, 0)) return val::null();
            const ViewParams a = step_camera(from, observer, square);
            const ViewParams b = step_camera(to, observer, square);
            p.move = Page::Move{frame.from, frame.to, std::move(from), std::move(to), a, b};
        } catch (const Failure&) {
            return val::null();
        }
    }
    const std::optional<StepStage> between = between_steps(p.move->from, p.move->to, frame.t);
    if (!between) return val::null();
    Page::StepShown& shown = p.step_shown;
    if (shown.picture.width() != kStageSide || shown.picture.height() != kStageSide) {
        shown.picture = Image(kStageSide, kStageSide, stage_palette());
    }
    shown.picture.fill(0);
    shown.lines.clear();
    shown.labels.clear();
    shown.failure.clear();
    shown.step = frame.t < 1 ? p.move->from.step : p.move->to.step;
    try {
        draw_step(shown, *between, app::observer_between(p.move->observer_from, p.move->observer_to, frame.t));
    } catch (const Failure&) {
        return val::null();
    }
    return shown_step(shown);
}

val motion_state(std::optional<app::StageMotion> frame, const StageView& observer)
{
    Page& p = page();
    val out = val::object();
    out.set("position", p.stages.position());
    out.set("step", step_number(p.stages));
    out.set("moving", p.stages.moving());
    out.set("playing", p.stages.playing());
    if (frame) {
        out.set("picture", motion_picture(*frame, observer));
    } else {
        p.move.reset();
        out.set("picture", val::null());
    }
    return out;
}

}  // namespace

val stage_move_to(int position, double now, bool reduced)
{
    Page& p = page();
    p.stages.set_reduced_motion(reduced);
    p.stages.move_to(position, now);
    return motion_state(std::nullopt, {});
}

val stage_play(double now, bool reduced)
{
    Page& p = page();
    p.stages.set_reduced_motion(reduced);
    p.stages.play(now);
    return motion_state(std::nullopt, {});
}

val stage_tick(double now, double azimuth, double elevation, double zoom)
{
    Page& p = page();
    const std::optional<app::StageMotion> frame = p.stages.tick(now);
    return motion_state(frame, {azimuth, elevation, zoom});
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
        item.set("name", text(app::legend_name(row.kind)));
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
        if (!p.stages.drawn() || !shown.failure.empty()) throw Failure("Cannot save a stage that cannot be drawn");
        val out = succeeded();
        if (!svg && !shown.step) {
            out.set("picture", picture_for_png(shown.picture));
        } else if (!svg) {
            // The step's lines alone, on the palette of the renderer's step
            // pictures (which also holds the labels' colour).
            std::vector<Rgb> palette = stage_palette();
            palette.push_back(kStageTextColour);
            Image saved(shown.picture.width(), shown.picture.height(), palette);
            std::copy_n(shown.picture.pixels(), std::size_t(saved.width()) * saved.height(), saved.pixels());
            out.set("picture", picture_for_png(saved));
        } else if (!shown.step) {
            std::string text;
            SvgSurface surface(text, shown.picture.width(), shown.picture.height());
            for (const StageLine& l : shown.lines) {
                surface.move_to(l.from);
                surface.line_to(l.to);
            }
            surface.close();
            out.set("svg", text);
        } else {
            std::vector<SvgLabel> labels;
            for (const PlacedLabel& l : shown.labels) {
                labels.push_back(
                    {text(app::picture_label(l.kind, *shown.step, shown.projection, Language::Spanish)), l.at});
            }
            out.set("svg", step_svg(kStageSide, kStageSide, shown.lines, labels, app::stage_legend(Language::Spanish)));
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
        if (!p.stages.drawn()) throw Failure("There is no trace to save");
        const app::StagesView& t = p.stages;
        val out = succeeded();
        out.set("text", json ? trace_json(t.camera(), t.trace()) : trace_text(t.camera(), t.trace(), NumberForm::Shortest));
        return out;
    });
}

// The texts of "Etapas" that the page's script puts in place: how the
// pictures are turned, the exact numbers' help, the tables' heading, and
// the save dialogs' {title, name, types [[suffix,
// text], ...]} for "stage" and "trace".
val stages_texts()
{
    const auto dialog = [](app::SaveDialog kind) {
        const app::SaveDialogTexts& d = app::save_dialog(kind);
        val out = val::object();
        out.set("title", d.title);
        out.set("name", d.name);
        val types = val::array();
        for (const auto& [text, suffix] : d.filters) types.call<void>("push", array_of(std::array{suffix, text}));
        out.set("types", types);
        return out;
    };
    val out = val::object();
    out.set("usage", app::stages_controls().usage);
    out.set("exactHelp", app::stages_controls().exact_help);
    out.set("pane", app::stages_controls().pane);
    out.set("play", app::stages_controls().play);
    out.set("stop", app::stages_controls().stop);
    out.set("playHelp", app::stages_controls().play_help);
    out.set("stage", dialog(app::SaveDialog::Stage));
    out.set("trace", dialog(app::SaveDialog::Trace));
    return out;
}

// A picture's observer turned or zoomed as the user asks, as the desktop
// does it: `how` is "drag" (by dx = a, dy = b pixels), "wheel" (a notches,
// > 0 zooms in) or a key ("ArrowLeft", "ArrowRight", "ArrowUp",
// "ArrowDown", "+", "-"). Returns {azimuth, elevation, zoom}, or null for
// another key.
val observer_moved(double azimuth, double elevation, double zoom, const std::string& how, double a, double b)
{
    StageView view{azimuth, elevation, zoom};
    if (how == "drag") {
        view = app::dragged(view, a, b);
    } else if (how == "wheel") {
        view = app::zoomed(view, a);
    } else {
        static const std::pair<const char*, app::ObserverKey> keys[] = {
            {"ArrowLeft", app::ObserverKey::Left}, {"ArrowRight", app::ObserverKey::Right},
            {"ArrowUp", app::ObserverKey::Up},     {"ArrowDown", app::ObserverKey::Down},
            {"+", app::ObserverKey::ZoomIn},       {"-", app::ObserverKey::ZoomOut},
        };
        const auto key = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return how == k.first; });
        if (key == std::end(keys)) return val::null();
        view = app::keyed(view, key->second);
    }
    val out = val::object();
    out.set("azimuth", view.azimuth);
    out.set("elevation", view.elevation);
    out.set("zoom", view.zoom);
    return out;
}

}  // namespace mirador::web
