// SPDX-License-Identifier: MIT
// The page's one door into the core and the canvas: the viewer's commands
// (redraw, open, fit, the initial camera) over one ViewerState, drawn into
// the canvas module's picture of 400 x 400 pixels, which the page copies to
// its <canvas> byte for byte; and the stage pictures and the trace of
// "Etapas". Every failure comes back as the texts of the desktop's error box
// (the message with its full stop, the diagnosis in Spanish) and the fields
// to focus, never as an exception into JavaScript.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "core/failure.h"
#include "geometry/numeric.h"
#include "model/scene_reader.h"
#include "canvas/image.h"
#include "canvas/image_surface.h"
#include "canvas/line.h"
#include "core/open_scene.h"
#include "core/printable.h"
#include "core/report.h"
#include "canvas/stage_palette.h"
#include "view_settings/camera_file.h"
#include "view_settings/fields.h"
#include "view_settings/text_to_number.h"
#include "core/viewer_state.h"
#include "viewing/drawing.h"
#include "viewing/stages.h"
#include "viewing/steps.h"
#include "viewing/trace.h"
#include "viewing/trace_text.h"

using emscripten::val;

namespace mirador::web {

namespace {

constexpr std::int32_t kSide = 400;   // the scene's client area
constexpr std::int32_t kStageSide = 360;  // each picture of "Etapas"

// Scene files chosen in the page are read from here, under their own name.
constexpr const char* kOpenFolder = "/abrir";

// Rows and columns of the scene: [x0, x1) x [y0, y1), empty when x0 >= x1.
struct Area {
    std::int32_t x0 = kSide, y0 = kSide, x1 = 0, y1 = 0;
    [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
    void add(Pixel p)
    {
        x0 = std::min(x0, std::clamp(p.x, 0, kSide));
        y0 = std::min(y0, std::clamp(p.y, 0, kSide));
        x1 = std::max(x1, std::clamp(p.x, -1, kSide - 1) + 1);
        y1 = std::max(y1, std::clamp(p.y, -1, kSide - 1) + 1);
    }
    void add(const Area& a)
    {
        if (a.empty()) return;
        x0 = std::min(x0, a.x0);
        y0 = std::min(y0, a.y0);
        x1 = std::max(x1, a.x1);
        y1 = std::max(y1, a.y1);
    }
};
constexpr Area kWholeScene{0, 0, kSide, kSide};

// A line of the scene as the drawing asked for it: from the pen's position
// to the next one.
struct Line {
    Pixel from, to;
    friend bool operator==(const Line&, const Line&) = default;
};

// A colour as the page's RGBA bytes, read as one little-endian word.
std::uint32_t rgba_word(Rgb c)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                    static_cast<unsigned char>(c), 255};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

// The scene is its lines: the canvas module draws them into the RGBA
// picture that the page shows (the same pixels as on an Image), and into
// the indexed picture when a PNG file is made of it.
struct Page {
    ViewerState state;
    std::vector<Line> lines;
    std::vector<std::uint32_t> rgba = std::vector<std::uint32_t>(std::size_t(kSide) * kSide, rgba_word(kBackgroundColour));
    // Where the RGBA picture changed since the page last copied it.
    Area changed = kWholeScene;
    // The indexed picture, drawn from the lines when asked for.
    Image scene{kSide, kSide, {kBackgroundColour, kLineColour}};
    bool scene_drawn = true;
    std::string separator = ".";
    // The failure of the last redraw command when it ended before drawing.
    struct FailureBeforeDrawing {
        std::string message;
        std::string in_words;
        std::vector<std::string> hints;
    };
    std::optional<FailureBeforeDrawing> before_drawing;
};

// Keeps the lines a drawing asks for.
class LineSurface : public Surface {
public:
    explicit LineSurface(std::vector<Line>& lines) : lines_(lines) {}
    void move_to(Pixel p) override { pen_ = p; }
    void line_to(Pixel p) override
    {
        lines_.push_back({pen_, p});
        pen_ = p;
    }
    std::int32_t client_height() const override { return kSide; }

private:
    std::vector<Line>& lines_;
    Pixel pen_;
};

// Shows `lines` as the scene: in the RGBA picture the old lines are drawn
// again in the background's colour, then the new ones, and the area between
// their ends is what changed (a line's pixels lie between its two ends).
// The same lines as before are the same pixels.
void show(Page& p, std::vector<Line>&& lines)
{
    if (lines == p.lines) return;
    const PixelRows32 rows{p.rgba.data(), kSide, kSide, kSide};
    for (const Line& l : p.lines) {
        draw_line(rows, l.from, l.to, rgba_word(kBackgroundColour));
        p.changed.add(l.from);
        p.changed.add(l.to);
    }
    for (const Line& l : lines) {
        draw_line(rows, l.from, l.to, rgba_word(kLineColour));
        p.changed.add(l.from);
        p.changed.add(l.to);
    }
    p.lines = std::move(lines);
    p.scene_drawn = false;
}

Page& page()
{
    static Page p;
    return p;
}

val texts_array(const FieldTexts& texts)
{
    val out = val::array();
    for (const std::string& t : texts) out.call<void>("push", t);
    return out;
}

DiagnosisContext context_of(const Page& p, std::string_view scene_path = {})
{
    DiagnosisContext context;
    context.language = Language::Spanish;
    context.decimal_separator = p.separator;
    context.params = &p.state.params;
    context.model = &p.state.model;
    context.client_height = kSide;
    context.scene_path = scene_path;
    return context;
}

// The error box's main line for `failure`, as the viewer says it: the
// program's fixed messages (faults, a text that is not a number, a scene
// file that cannot be read) as they stand, the others in Spanish. Of those,
// the page meets a scene file beyond the model's capacity or naming a
// missing vertex, and a lack of memory.
std::string box_message(const std::exception& failure)
{
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "No hay memoria suficiente";
    if (const auto* camera = dynamic_cast<const CameraFileError*>(&failure)) return printable(camera->spanish());
    if (const auto* scene = dynamic_cast<const SceneFileError*>(&failure)) {
        switch (scene->code()) {
        case kTooManyVertices: return "El archivo de escena supera la capacidad de 100 vértices";
        case kTooManyEdges: return "El archivo de escena supera la capacidad de 100 aristas";
        case kMissingVertex:
            return "La arista " + std::to_string(scene->position().number) +
                   " del archivo de escena nombra un vértice que no existe";
        case kNotRegularFile: return "No es un archivo normal";
        default: break;
        }
    }
    return failure.what();
}

// The fault that ended a drawing in a few Spanish words, for "Etapas".
std::string fault_in_words(const TracedFault& fault)
{
    if (!fault.kind) return fault.message;
    switch (*fault.kind) {
    case FaultKind::InvalidOperation: return "una operación no válida";
    case FaultKind::DivisionByZero: return "una división por cero";
    case FaultKind::Overflow: return "un desbordamiento";
    }
    return fault.message;
}

// The answer of a command that failed: {ok: false, message, details, fields}.
val failed(const std::string& message, const Diagnosis& diagnosis = {})
{
    val out = val::object();
    out.set("ok", false);
    out.set("message", report_text(message));
    val details = val::array();
    for (const std::string& hint : diagnosis.hints) details.call<void>("push", as_sentence(hint));
    out.set("details", details);
    val fields = val::array();
    for (const int n : diagnosis.fields) fields.call<void>("push", n);
    out.set("fields", fields);
    return out;
}

val succeeded()
{
    val out = val::object();
    out.set("ok", true);
    return out;
}

// Erases the scene and draws the model with the current parameters; after
// a fault, the lines drawn before it.
void draw(Page& p)
{
    p.before_drawing.reset();
    std::vector<Line> lines;
    lines.reserve(p.lines.size());
    LineSurface surface(lines);
    try {
        redraw(p.state.params, p.state.model, surface);
    } catch (...) {
        show(p, std::move(lines));
        throw;
    }
    show(p, std::move(lines));
}

// The indexed picture of the scene's lines, as a scene window draws them.
const Image& scene_picture(Page& p)
{
    if (!p.scene_drawn) {
        p.scene.fill(0);
        ImageSurface pen(p.scene);
        for (const Line& l : p.lines) {
            pen.move_to(l.from);
            pen.line_to(l.to);
        }
        p.scene_drawn = true;
    }
    return p.scene;
}

FieldTextViews views_of(const FieldTexts& texts)
{
    FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

// The fields' texts as the page passes them, joined by line feeds (which a
// text field's value never holds): one string crosses into the module
// rather than eighteen.
FieldTexts texts_of(std::string_view joined)
{
    FieldTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t end = i + 1 < texts.size() ? joined.find('\n') : std::string_view::npos;
        texts[i] = std::string(joined.substr(0, end));
        joined = end == std::string_view::npos ? std::string_view() : joined.substr(end + 1);
    }
    return texts;
}

// Runs `command`; a failure becomes the error box's texts, with the
// diagnosis that `diagnosed` asks for.
template <typename Command>
val run(Page& p, bool diagnosed, std::string_view scene_path, Command command)
{
    try {
        return command();
    } catch (const Failure& failure) {
        if (!diagnosed) return failed(box_message(failure));
        return failed(box_message(failure), diagnose(failure, context_of(p, scene_path)));
    } catch (const std::bad_alloc& failure) {
        return failed(box_message(failure));
    }
}

}  // namespace

// The house, its box and the start-up camera; `separator` is the decimal
// separator of the page's language.
void start(const std::string& separator)
{
    Page& p = page();
    p.separator = separator;
    initialize_viewer_state(p.state);
    show(p, {});
}

val initial_texts() { return texts_array(initial_field_texts(page().separator)); }

// What each field holds, in Spanish ("PRP z: punto de referencia de
// proyección, coordenada n"), by edit number, for its tooltip.
val field_descriptions()
{
    val out = val::array();
    for (const FieldDescriptor& field : kFields) out.call<void>("push", std::string(field.description));
    return out;
}

void set_parallel(bool parallel)
{
    page().state.params.projection = parallel ? Projection::Parallel : Projection::Perspective;
}

// The redraw command: reads the eighteen texts in the fields' read order,
// takes the viewport, erases and draws. A rejected text ends it before the
// erase; a fault leaves the lines drawn before it.
val redraw_command(const std::string& texts)
{
    Page& p = page();
    p.state.params.viewport = {0, kSide, 0, kSide};
    const FieldTexts held = texts_of(texts);
    try {
        read_fields(p.state.params, views_of(held), p.separator);
    } catch (const Failure& failure) {
        // Nothing is drawn: "Etapas" says so until the next drawing.
        const Diagnosis diagnosis = diagnose(failure, context_of(p));
        p.before_drawing = {box_message(failure),
                            dynamic_cast<const ConversionError*>(&failure) != nullptr ? "un texto que no es un número"
                                                                                      : "un desbordamiento",
                            {}};
        for (const std::string& h : diagnosis.hints) p.before_drawing->hints.push_back(as_sentence(h));
        return failed(box_message(failure), diagnosis);
    }
    return run(p, true, {}, [&] {
        draw(p);
        return succeeded();
    });
}

namespace {

// Where the file `name` chosen in the page is put for the reader: only the
// name's last part, as a browser gives no folder.
std::string open_base(const std::string& name)
{
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.empty() || base == "." || base == "..") base = "escena";
    return base;
}

}  // namespace

// The path at which the page writes the bytes of the file `name` before
// open_command reads them (in the module's memory file system).
std::string open_path(const std::string& name)
{
    mkdir(kOpenFolder, 0700);
    return std::string(kOpenFolder) + "/" + open_base(name);
}

// The open command for a file chosen in the page, whose bytes the page has
// written at open_path(name): the core's scene reader reads them under the
// file's name, and they are removed. On success the answer holds the fitted
// texts; the picture is erased and drawn.
val open_command(const std::string& name)
{
    Page& p = page();
    const std::string path = open_path(name);
    val answer = run(p, true, name, [&] {
        if (chdir(kOpenFolder) != 0) throw Failure("Cannot read the chosen file");
        // A model without vertices has nothing to frame: the fields stay.
        const std::optional<FieldTexts> fitted = open_scene(p.state, open_base(name), p.separator);
        val out = succeeded();
        if (fitted) out.set("texts", texts_array(*fitted));
        // The fitted texts are shown even when the drawing faults.
        try {
            draw(p);
        } catch (const Failure& failure) {
            val f = failed(box_message(failure), diagnose(failure, context_of(p)));
            if (fitted) f.set("texts", texts_array(*fitted));
            return f;
        }
        return out;
    });
    std::remove(path.c_str());
    return answer;
}

// "Abrir cámara...": the camera file `name` with `bytes` (at most a few
// hundred bytes; the page refuses more than kMaxCameraFileSize before it
// reads them). On success {ok, texts, parallel} for the fields and the
// projection, which the page then draws as a redraw command does; nothing
// changes otherwise.
val open_camera_command(const std::string& name, const std::string& bytes)
{
    Page& p = page();
    return run(p, false, {}, [&] {
        const CameraFile camera = parse_camera_file(bytes, name);
        val out = succeeded();
        out.set("texts", texts_array(field_texts_of(camera, p.separator)));
        out.set("parallel", camera.projection == Projection::Parallel);
        return out;
    });
}

// "Guardar cámara...": the text of the camera file of the fields' texts and
// the projection, {ok, text}; only texts that read are saved, and the
// parameters stay as they are.
val save_camera_command(const std::string& texts)
{
    Page& p = page();
    return run(p, true, {}, [&] {
        const FieldTexts held = texts_of(texts);
        ViewParams scratch = p.state.params;
        read_fields(scratch, views_of(held), p.separator);
        val out = succeeded();
        out.set("text", camera_file_text(camera_file_of_fields(held, p.state.params.projection, p.separator)));
        return out;
    });
}

std::size_t max_camera_file_size() { return kMaxCameraFileSize; }

// "Ver > Ajustar al modelo": the fit again on the current model.
val fit_command()
{
    Page& p = page();
    return run(p, false, {}, [&] {
        const std::optional<FieldTexts> fitted = refit_scene(p.state, p.separator);
        val out = succeeded();
        if (fitted) out.set("texts", texts_array(*fitted));
        try {
            draw(p);
        } catch (const Failure& failure) {
            val f = failed(box_message(failure));
            if (fitted) f.set("texts", texts_array(*fitted));
            return f;
        }
        return out;
    });
}

// The scene's pixels as RGBA bytes, row by row from the top, in the
// module's memory: {rgba, x, y, width, height}, where the rectangle holds
// every pixel that changed since the last call (nothing when it is empty).
// The view is valid until the memory grows.
val scene_rgba()
{
    Page& p = page();
    const Area changed = p.changed;
    p.changed = {};
    val out = val::object();
    out.set("rgba", val(emscripten::typed_memory_view(p.rgba.size() * 4,
                                                      reinterpret_cast<const unsigned char*>(p.rgba.data()))));
    out.set("x", changed.empty() ? 0 : changed.x0);
    out.set("y", changed.empty() ? 0 : changed.y0);
    out.set("width", changed.empty() ? 0 : changed.x1 - changed.x0);
    out.set("height", changed.empty() ? 0 : changed.y1 - changed.y0);
    return out;
}

namespace {

// A picture's rows as a PNG's image data before compression: each row a
// filter byte (0, none) and its colour indices packed at `depth` bits, the
// leftmost pixel in the highest bits.
std::string png_rows(const Image& image, int depth)
{
    const std::size_t row_bytes = (std::size_t(image.width()) * depth + 7) / 8;
    std::string out;
    out.reserve((row_bytes + 1) * std::size_t(image.height()));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        out.push_back('\0');
        const ColourIndex* row = image.row(y);
        unsigned acc = 0;
        int bits = 0;
        for (std::int32_t x = 0; x < image.width(); ++x) {
            acc = (acc << depth) | row[x];
            bits += depth;
            if (bits == 8) {
                out.push_back(static_cast<char>(acc));
                acc = 0;
                bits = 0;
            }
        }
        if (bits != 0) out.push_back(static_cast<char>(acc << (8 - bits)));
    }
    return out;
}

int png_depth(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

val picture_for_png(const Image& image)
{
    const int depth = png_depth(image.palette().size());
    val out = val::object();
    out.set("width", image.width());
    out.set("height", image.height());
    out.set("depth", depth);
    val palette = val::array();
    for (const Rgb c : image.palette()) palette.call<void>("push", c);
    out.set("palette", palette);
    const std::string rows = png_rows(image, depth);
    out.set("rows", val::global("Uint8Array").new_(
                        val(emscripten::typed_memory_view(rows.size(),
                                                          reinterpret_cast<const unsigned char*>(rows.data())))));
    return out;
}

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

val matrix_rows(const Matrix4& m)
{
    val rows = val::array();
    for (int r = 0; r < 4; ++r) {
        val row = val::array();
        for (int c = 0; c < 4; ++c) row.call<void>("push", number_text(m[r][static_cast<std::size_t>(c)], NumberForm::Shortest));
        rows.call<void>("push", row);
    }
    return rows;
}

val point_cells(const Vec4& v)
{
    val cells = val::array();
    for (const double c : {v.x, v.y, v.z, v.w}) cells.call<void>("push", number_text(c, NumberForm::Shortest));
    return cells;
}

}  // namespace

// "Guardar imagen...": the scene's picture, ready for the page's PNG writer.
val scene_png_picture() { return picture_for_png(scene_picture(page())); }

// "Etapas": the last redraw again, onto no picture, with its trace: the two
// stage pictures (world with its azimuth and elevation, normalized), the
// matrices, vertices and edges, and the fault that ended it.
val stages(double world_azimuth, double world_elevation, double world_zoom, double normalized_azimuth,
           double normalized_elevation, double normalized_zoom)
{
    Page& p = page();
    val out = val::object();
    if (p.before_drawing) {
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
    val matrices = val::array();
    for (const TracedMatrix& m : trace.matrices) {
        val item = val::object();
        item.set("label", std::string(step_row(m.step).formula));
        item.set("meaning", std::string(step_row(m.step).spanish));
        item.set("rows", matrix_rows(m.m));
        matrices.call<void>("push", item);
    }
    out.set("matrices", matrices);
    val vertices = val::array();
    for (const VertexStages& v : trace.vertices) {
        val item = val::object();
        item.set("number", v.number);
        item.set("world", point_cells(v.world));
        if (v.view_reference) item.set("viewReference", point_cells(*v.view_reference));
        item.set("normalized", point_cells(v.normalized));
        vertices.call<void>("push", item);
    }
    out.set("vertices", vertices);
    val edges = val::array();
    for (const TracedEdge& e : trace.edges) {
        val item = val::object();
        item.set("number", e.outcome.number);
        item.set("from", e.outcome.from);
        item.set("to", e.outcome.to);
        item.set("fate", std::string(edge_fate_key(e.outcome.fate)));
        if (e.outcome.fate == EdgeFate::Rejected) {
            item.set("rejectedBy", std::string(boundary_key(e.outcome.clip.rejected_by)));
        }
        if (e.from_pixel && e.to_pixel) {
            item.set("pixels", std::to_string(e.from_pixel->x) + " " + std::to_string(e.from_pixel->y) + " " +
                                   std::to_string(e.to_pixel->x) + " " + std::to_string(e.to_pixel->y));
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

}  // namespace mirador::web

EMSCRIPTEN_BINDINGS(mirador)
{
    using namespace mirador::web;
    emscripten::function("start", &start);
    emscripten::function("initialTexts", &initial_texts);
    emscripten::function("fieldDescriptions", &field_descriptions);
    emscripten::function("setParallel", &set_parallel);
    emscripten::function("redraw", &redraw_command);
    emscripten::function("openPath", &open_path);
    emscripten::function("open", &open_command);
    emscripten::function("fit", &fit_command);
    emscripten::function("openCamera", &open_camera_command);
    emscripten::function("saveCamera", &save_camera_command);
    emscripten::function("maxCameraFileSize", &max_camera_file_size);
    emscripten::function("sceneRgba", &scene_rgba);
    emscripten::function("scenePngPicture", &scene_png_picture);
    emscripten::function("stages", &stages);
}
