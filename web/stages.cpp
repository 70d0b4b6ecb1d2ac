// SPDX-License-Identifier: MIT
#include "stages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "app/stages_view.h"
#include "app/texts.h"
#include "canvas/image_surface.h"
#include "canvas/label_layout.h"
#include "canvas/line.h"
#include "canvas/rgba_copy.h"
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

// The rectangle of the pixels a line from `a` to `b` of `width` pixels
// may set (a pixel more each side), grown to hold `area` too.
PixelArea with_line(PixelArea area, Pixel a, Pixel b, int width)
{
    const std::int64_t grow = std::max(1, width) + 1;
    std::int64_t x0 = std::min<std::int64_t>(a.x, b.x) - grow;
    std::int64_t y0 = std::min<std::int64_t>(a.y, b.y) - grow;
    std::int64_t x1 = std::max<std::int64_t>(a.x, b.x) + grow + 1;
    std::int64_t y1 = std::max<std::int64_t>(a.y, b.y) + grow + 1;
    if (area.width > 0 && area.height > 0) {
        x0 = std::min<std::int64_t>(x0, area.x);
        y0 = std::min<std::int64_t>(y0, area.y);
        x1 = std::max<std::int64_t>(x1, std::int64_t(area.x) + area.width);
        y1 = std::max<std::int64_t>(y1, std::int64_t(area.y) + area.height);
    }
    // Held to what a picture's rectangle can say (the pictures are far
    // smaller): RgbaCopy holds it to the picture.
    const auto held = [](std::int64_t v) { return std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30); };
    x0 = held(x0);
    y0 = held(y0);
    x1 = held(x1);
    y1 = held(y1);
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
            static_cast<std::int32_t>(y1 - y0)};
}

// The stage pictures of "Etapas", drawn with the stage colours, and the
// rectangle they drew in.
class PenTarget : public StageTarget {
public:
    explicit PenTarget(Image& image) : image_(image), pen_(image) {}
    void stage_line(SegmentKind kind, std::int32_t, Pixel from, Pixel to) override
    {
        pen_.set_pen(stage_pen(kind));
        pen_.move_to(from);
        pen_.line_to(to);
        drawn_ = with_line(drawn_, from, to, 1);
    }
    std::int32_t client_height() const override { return image_.height(); }
    [[nodiscard]] PixelArea drawn() const { return drawn_; }

private:
    Image& image_;
    ImageSurface pen_;
    PixelArea drawn_;
};

val image_rgba(const Image& image)
{
    RgbaCopy copy;
    copy.update(image);
    const std::vector<std::uint32_t>& words = copy.words();
    return val::global("Uint8ClampedArray")
        .new_(val(emscripten::typed_memory_view(words.size() * 4, reinterpret_cast<const unsigned char*>(words.data()))));
}

// The picture's RGBA bytes in `copy`, kept by the caller, set in `out` as
// rgba, seen from the page without a copy (a view of the module's memory,
// good until the next call into the module, for the page to put on its
// canvas at once), and as changed [x, y, width, height] the rectangle
// that differs from the last picture `copy` had, which is all the page
// needs to put again on a canvas that shows that last picture.
// Every pixel of `image` outside `drawn` is colour 0.
void set_rgba(val& out, const Image& image, RgbaCopy& copy, PixelArea drawn)
{
    const PixelArea changed = copy.update(image, drawn);
    const std::vector<std::uint32_t>& words = copy.words();
    out.set("rgba",
            val(emscripten::typed_memory_view(words.size() * 4, reinterpret_cast<const unsigned char*>(words.data()))));
    val area = val::array();
    for (const int v : {changed.x, changed.y, changed.width, changed.height}) area.call<void>("push", v);
    out.set("changed", area);
}

// One stage picture: {rgba, changed} (as set_rgba sets them, from
// `copy`), with failure when it cannot be drawn. It is drawn on `image`,
// the caller's, kept between calls (made once, cleared for each picture).
val stage_picture(const std::vector<StageSegment>& segments, const StageView& view, bool fit_canonical,
                  Image& image, RgbaCopy& copy)
{
    val out = val::object();
    image.fill(0);
    PenTarget target(image);
    try {
        const ViewParams camera = stage_camera(segments, view, {0, kStageSide, 0, kStageSide}, fit_canonical);
        draw_stage(camera, segments, target);
    } catch (const Failure& f) {
        out.set("failure", app::cannot_draw_stage(app::failure_in_words(f)));
    }
    set_rgba(out, image, copy, target.drawn());
    out.set("side", kStageSide);
    return out;
}

std::string text(std::string_view s) { return std::string(s); }

// `picture` made again for a step picture of `side` x `side` unless it is
// one: the device picture before it, of the same size, has other colours.
void hold_step_picture(Image& picture, int side)
{
    static const std::vector<Rgb> palette = stage_palette();
    if (picture.width() != side || picture.height() != side || picture.palette() != palette) {
        picture = Image(side, side, palette);
    }
}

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

// A cell an open exercise hides: its text and its tooltip say so.
val hidden_cell()
{
    val out = val::array();
    out.call<void>("push", app::exercise_texts().hidden);
    out.call<void>("push", app::exercise_texts().hidden);
    return out;
}

// The rows of the `index`th matrix of `trace`, less what `mask` hides.
val matrix_rows(const Trace& trace, std::size_t index, const app::TableNumbers& numbers, const app::StageMask& mask)
{
    const Matrix4& m = trace.matrices[index].m;
    val rows = val::array();
    for (int r = 0; r < 4; ++r) {
        val row = val::array();
        for (int c = 0; c < 4; ++c) {
            const double v = m[r][static_cast<std::size_t>(c)];
            if (app::cell_hidden(mask, app::StageTable::Matrices, trace, static_cast<int>(4 * index) + r, c + 1)) {
                row.call<void>("push", hidden_cell());
                continue;
            }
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

// The side of a step picture the page asks for, held to what "Etapas"
// draws (the least side of the desktop's pictures up to a handout's).
int step_side(int side) { return std::clamp(side, 240, 4096); }

std::string colour_text(Rgb rgb)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(rgb));
    return colour;
}

// The lines of a step picture's layout on `image` (as wide as the layout
// says, or `least_width` if wider), and with `band` the legend's band
// below: its rule and each entry's swatch. The texts are the page's to
// write, in their boxes. Returns the rectangle outside which the picture
// is colour 0.
PixelArea draw_layout(Image& image, const StepPicture& p, bool band, int least_width = 0)
{
    image.fill(0);
    const int width = std::max(p.line_width, least_width);
    PixelArea drawn;
    for (const StageLine& l : p.lines) {
        draw_wide_line(image, l.from, l.to, stage_pen(l.kind), width);
        drawn = with_line(drawn, l.from, l.to, width);
    }
    if (!band) return drawn;
    const auto text_colour = static_cast<ColourIndex>(kSegmentKindCount + 1);
    for (const PictureLabel& l : p.labels) {
        if (l.box.width > 0 && l.box.leader) draw_line(image, l.at, leader_end(l.box, l.at), text_colour);
    }
    draw_line(image, {0, p.height}, {p.width - 1, p.height}, stage_pen(SegmentKind::ClippedAway));
    const int swatch = p.font_size * 3 / 2;
    for (const LegendEntry& e : p.legend) {
        const int mid = e.y - p.font_size / 3;
        draw_wide_line(image, {e.x, mid}, {e.x + swatch, mid}, stage_pen(e.kind), p.line_width);
    }
    return {0, 0, image.width(), image.height()};
}

// The texts of a step picture's layout as the page writes them: the
// labels' texts, a line each, as labelTexts, and as labelNumbers nine
// numbers a label (its point x and y, its box's x, y, width and height, 1
// for a leader, else 0, and the leader's end x and y); the legend's
// entries (text, colour, baseline start), the font's size.
void set_texts(val& out, const StepPicture& p, bool band)
{
    std::string texts;
    std::vector<std::int32_t> numbers;
    for (const PictureLabel& l : p.labels) {
        if (!numbers.empty()) texts += '\n';
        texts += l.text;
        const Pixel end = leader_end(l.box, l.at);
        numbers.insert(numbers.end(),
                       {l.at.x, l.at.y, l.box.x, l.box.y, l.box.width, l.box.height, l.box.leader ? 1 : 0, end.x, end.y});
    }
    out.set("labelTexts", texts);
    out.set("labelNumbers", val::global("Int32Array").new_(val(emscripten::typed_memory_view(numbers.size(), numbers.data()))));
    out.set("fontSize", p.font_size);
    out.set("ascent", (1901 * p.font_size + 2047) / 2048);
    out.set("background", colour_text(kBackgroundColour));
    out.set("textColour", colour_text(kStageTextColour));
    if (!band) return;
    val legend = val::array();
    const int swatch = p.font_size * 3 / 2;
    for (const LegendEntry& e : p.legend) {
        val entry = val::object();
        entry.set("text", e.text);
        entry.set("colour", colour_text(stage_colour(e.kind)));
        entry.set("x", e.x + swatch + p.font_size / 2);
        entry.set("y", e.y);
        legend.call<void>("push", entry);
    }
    out.set("legend", legend);
}

// The step picture as the page paints it: {rgba, changed, serial (one
// more than the step picture before), width, height, labelTexts,
// labelNumbers (as set_texts sets them), fontSize, failure, device}.
val shown_step(const Page::StepShown& shown)
{
    val out = val::object();
    // The step picture's bytes, kept between calls, and how many pictures
    // they have been given: a picture's bytes and changed rectangle are
    // good until the next one's.
    static RgbaCopy copy;
    static double serial = 0;
    set_rgba(out, shown.picture, copy, shown.drawn);
    out.set("serial", ++serial);
    out.set("width", shown.picture.width());
    out.set("height", shown.picture.height());
    out.set("device", !shown.step.has_value());
    const bool device = !shown.step.has_value();
    if (shown.step && shown.failure.empty()) {
        set_texts(out, shown.layout.picture, false);
    } else {
        out.set("labelTexts", std::string());
        out.set("labelNumbers", val::global("Int32Array").new_(0));
    }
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
           double normalized_elevation, double normalized_zoom, bool exact, int parts)
{
    Page& p = page();
    app::StagesView& view = p.stages;
    view.set_separator(p.separator);
    view.set_exact(exact);
    val out = val::object();
    // The last redraw the viewer gave, once; before any, asked for.
    if (!p.redraw_given) p.redraw_to_show = p.last_redraw();
    p.redraw_given = true;
    if (p.redraw_to_show) {
        std::optional<app::LastRedraw> last = std::move(p.redraw_to_show);
        p.redraw_to_show.reset();
        if (last->stopped) {
            view.show_stopped(std::move(*last->stopped));
        } else {
            view.show(last->params, std::make_shared<const WireModel>(std::move(last->model)),
                      std::make_shared<const Trace>(std::move(last->trace)), std::move(last->hints));
        }
    }
    if (!view.drawn()) {
        val before = val::object();
        before.set("status", view.status());
        before.set("nothing", app::nothing_to_show());
        out.set("beforeDrawing", before);
        return out;
    }
    const Trace& trace = view.trace();
    // The overview pictures and their bytes, kept between calls.
    static Image world_image(kStageSide, kStageSide, stage_palette());
    static Image normalized_image(kStageSide, kStageSide, stage_palette());
    static RgbaCopy world_bytes;
    static RgbaCopy normalized_bytes;
    if ((parts & 1) != 0) {
        try {
            out.set("world", stage_picture(world_stage(p.state().params, p.state().model, trace),
                                           {world_azimuth, world_elevation, world_zoom}, false, world_image,
                                           world_bytes));
        } catch (const Failure& f) {
            val w = val::object();
            w.set("failure", app::cannot_draw_stage(app::failure_in_words(f)));
            out.set("world", w);
        }
    }
    if ((parts & 2) != 0) {
        out.set("normalized", stage_picture(normalized_stage(trace),
                                            {normalized_azimuth, normalized_elevation, normalized_zoom}, true,
                                            normalized_image, normalized_bytes));
    }
    out.set("status", view.status());
    // Nothing of the trace leaves the page while an exercise hides a part.
    out.set("traceSavable", view.trace_savable());
    if ((parts & 4) == 0) return out;
    const app::TableNumbers& numbers = view.numbers();
    const app::StageMask& mask = view.mask();
    val matrices = val::array();
    for (std::size_t index = 0; index < trace.matrices.size(); ++index) {
        const TracedMatrix& m = trace.matrices[index];
        val item = val::object();
        item.set("label", std::string(step_row(m.step).formula));
        item.set("meaning", std::string(step_row(m.step).spanish));
        item.set("viewport", m.step == MatrixStep::Viewport);
        item.set("rows", matrix_rows(trace, index, numbers, mask));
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
    for (std::size_t row = 0; row < trace.vertices.size(); ++row) {
        const VertexStages& v = trace.vertices[row];
        const auto hidden = [&](int column) {
            return app::cell_hidden(mask, app::StageTable::Vertices, trace, static_cast<int>(row), column);
        };
        val item = val::object();
        item.set("number", v.number);
        item.set("world", cell([&](const app::TableNumbers& n) { return app::point_text(v.world, n); }, numbers));
        if (hidden(2)) {
            item.set("viewReference", hidden_cell());
        } else if (v.view_reference) {
            item.set("viewReference",
                     cell([&](const app::TableNumbers& n) { return app::point_text(*v.view_reference, n); }, numbers));
        }
        if (hidden(3)) {
            item.set("normalized", hidden_cell());
        } else {
            item.set("normalized",
                     cell([&](const app::TableNumbers& n) { return app::point_text(v.normalized, n); }, numbers));
        }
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
                    return app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), c, n, 0, &mask);
                },
                numbers);
        };
        // A hidden cell says so whatever the edge's fate, which an empty
        // cell would tell.
        const auto hidden = [&](int c) {
            return app::cell_hidden(mask, app::StageTable::Edges, trace, static_cast<int>(row), c);
        };
        val item = val::object();
        item.set("number", o.number);
        item.set("vertices", app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), 1, numbers, 0));
        item.set("fate", app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), 2, numbers, 0, &mask));
        // The plane that moved each end, if one did.
        if (o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped || hidden(3)) item.set("enter", column(3));
        if (o.fate == EdgeFate::Inside || o.fate == EdgeFate::Clipped || hidden(4)) item.set("leave", column(4));
        const std::string pixels =
            app::table_cell(app::StageTable::Edges, trace, static_cast<int>(row), 5, numbers, 0, &mask);
        if (!pixels.empty()) item.set("pixels", pixels);
        edges.call<void>("push", item);
    }
    out.set("edges", edges);
    return out;
}

// The step view of "Etapas" over the last trace: `wanted` names the step
// to show (a StageStep, kStageStepCount for the device picture, -1 for the
// first showing), seen from azimuth, elevation and zoom. Returns {nothing}
// when the last redraw drew nothing, else {steps (the slider's StageStep
// numbers, the device picture after them), position, caption, factor,
// picture}.
val step_view(int wanted, double azimuth, double elevation, double zoom, bool exact, int side)
{
    Page& p = page();
    app::StagesView& view = p.stages;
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
    shown.layout = {};
    shown.failure.clear();
    shown.view = {azimuth, elevation, zoom};
    if (step) {
        side = step_side(side);
        hold_step_picture(shown.picture, side);
        try {
            // Through the steady observer, laid out as the renderer lays
            // out the step.
            shown.layout = p.observers.picture(view, *step, shown.view, side, side, Language::Spanish,
                                               p.stage_label_size);
            shown.drawn = draw_layout(shown.picture, shown.layout.picture, false, p.stage_line_width);
        } catch (const Failure& f) {
            shown.failure = app::failure_in_words(f);
            shown.lines.clear();
            shown.layout = {};
            shown.picture.fill(0);
            shown.drawn = {};
        }
    } else {
        // The trace's pixels on a picture of the viewport's size.
        const DeviceViewport& v = view.camera().viewport;
        shown.picture = Image(std::clamp(v.x_max - v.x_min, 1, 4096), std::clamp(v.y_max - v.y_min, 1, 4096),
                              {kBackgroundColour, kLineColour});
        shown.drawn = {0, 0, shown.picture.width(), shown.picture.height()};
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

// The frame of a move as step_view draws a step, or null: the two steps'
// pictures in between, through the observer between their steady ones.
val motion_picture(const app::StageMotion& frame, const StageView& observer, int side)
{
    Page& p = page();
    const app::StagesView& view = p.stages;
    side = step_side(side);
    std::optional<app::ShownStepPicture> between;
    try {
        between = p.observers.frame(view, *view.step_at(frame.from), *view.step_at(frame.to), frame.t, observer, side,
                                    side, p.stage_label_size);
    } catch (const Failure&) {
        return val::null();
    }
    if (!between) return val::null();
    Page::StepShown& shown = p.step_shown;
    hold_step_picture(shown.picture, side);
    shown.failure.clear();
    shown.view = observer;
    shown.step = frame.t < 1 ? *view.step_at(frame.from) : *view.step_at(frame.to);
    shown.layout = std::move(*between);
    shown.lines.clear();
    shown.drawn = draw_layout(shown.picture, shown.layout.picture, false, p.stage_line_width);
    return shown_step(shown);
}

val motion_state(std::optional<app::StageMotion> frame, const StageView& observer, int side)
{
    Page& p = page();
    val out = val::object();
    out.set("position", p.stages.position());
    out.set("step", step_number(p.stages));
    out.set("moving", p.stages.moving());
    out.set("playing", p.stages.playing());
    out.set("picture", frame ? motion_picture(*frame, observer, side) : val::null());
    return out;
}

}  // namespace

val stage_move_to(int position, double now, bool reduced)
{
    Page& p = page();
    p.stages.set_reduced_motion(reduced);
    p.stages.move_to(position, now);
    return motion_state(std::nullopt, {}, 0);
}

val stage_play(double now, bool reduced)
{
    Page& p = page();
    p.stages.set_reduced_motion(reduced);
    p.stages.play(now);
    return motion_state(std::nullopt, {}, 0);
}

val stage_tick(double now, double azimuth, double elevation, double zoom, int side)
{
    Page& p = page();
    const std::optional<app::StageMotion> frame = p.stages.tick(now);
    return motion_state(frame, {azimuth, elevation, zoom}, side);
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
    const int side = step_side(page().step_shown.picture.width());
    for (const LabelBox& b : place_label_boxes(points, sizes, side, side)) {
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

// "Guardar etapa...": a step picture as a handout at `side` x `side` (0:
// the side shown), from the view it is shown from, with its Spanish labels
// and legend as the desktop saves it: {ok, svg} as SVG for `svg`, else
// {ok, stage} for the page to write its texts on and save as PNG (the
// picture's rgba with the legend's band, and the texts as step_view gives
// them, with the legend's). The device picture: the scene's SVG, or {ok,
// picture} for the page's PNG writer.
val save_stage_command(bool svg, int side)
{
    Page& p = page();
    return run(p, false, {}, [&] {
        const Page::StepShown& shown = p.step_shown;
        if (!p.stages.drawn() || !shown.failure.empty()) throw Failure("Cannot save a stage that cannot be drawn");
        val out = succeeded();
        if (!svg && !shown.step) {
            out.set("picture", picture_for_png(shown.picture));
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
            side = std::clamp(side > 0 ? side : shown.picture.width(), 16, 4096);
            app::SteadyObservers observers;
            const StepPicture picture =
                observers.picture(p.stages, *shown.step, shown.view, side, side, Language::Spanish).picture;
            if (svg) {
                out.set("svg", step_svg(picture));
            } else {
                std::vector<Rgb> palette = stage_palette();
                palette.push_back(kStageTextColour);
                Image image(side, picture.total_height(), palette);
                draw_layout(image, picture, true);
                val stage = val::object();
                stage.set("rgba", image_rgba(image));
                stage.set("width", image.width());
                stage.set("height", image.height());
                set_texts(stage, picture, true);
                out.set("stage", stage);
            }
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
        if (!p.stages.trace_savable()) return val::null();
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
    out.set("side", app::stage_side_dialog().label);
    out.set("copyLatex", app::stages_controls().copy_latex);
    out.set("copyCsv", app::stages_controls().copy_csv);
    out.set("reducedMotion", app::stages_controls().reduced_motion);
    out.set("reducedMotionHelp", app::stages_controls().reduced_motion_help);
    out.set("presentation", app::stages_controls().presentation);
    out.set("stage", dialog(app::SaveDialog::Stage));
    out.set("trace", dialog(app::SaveDialog::Trace));
    return out;
}

void set_stage_presentation(bool on, int label_size)
{
    Page& p = page();
    p.stage_label_size = on ? std::clamp(label_size, 0, 64) : 0;
    // For the back of a room, as the desktop's presentation draws them.
    p.stage_line_width = on ? 3 : 0;
}

std::string copied_factor(bool latex)
{
    const app::StagesView& view = page().stages;
    const std::optional<Matrix4> m = view.factor_matrix();
    if (!m) return {};
    return latex ? app::matrix_latex(*m, view.numbers()) : app::matrix_tabbed(*m, view.numbers());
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
