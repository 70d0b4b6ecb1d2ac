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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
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
#include "viewing/trace_json.h"
#include "viewing/trace_text.h"
#include "canvas/step_svg.h"
#include "canvas/svg_surface.h"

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
    // The last trace "Etapas" showed, with the camera and the model it
    // was drawn with: the step view and the saved trace read it.
    struct Traced {
        ViewParams camera;
        WireModel model;
        Trace trace;
    };
    std::unique_ptr<Traced> traced;
    // The step picture as last drawn, for "Guardar etapa...": the step
    // (none for the device picture), the picture, what it drew and where
    // its labels are, and why it could not be drawn.
    struct StepShown {
        std::optional<StageStep> step;
        Projection projection = Projection::Perspective;
        Image picture{kStageSide, kStageSide, stage_palette()};
        std::vector<StageLine> lines;
        std::vector<PlacedLabel> labels;
        std::string failure;
    };
    StepShown step_shown;
    // A move between two neighbouring steps: both steps and one observer.
    struct Move {
        StepStage from;
        StepStage to;
        ViewParams observer;
    };
    std::optional<Move> move;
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

// "Guardar imagen...": the scene's picture, ready for the page's PNG writer.
val scene_png_picture() { return picture_for_png(scene_picture(page())); }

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
    emscripten::function("stepView", &step_view);
    emscripten::function("startMove", &start_move);
    emscripten::function("moveFrame", &move_frame);
    emscripten::function("labelBoxes", &label_boxes);
    emscripten::function("saveStage", &save_stage_command);
    emscripten::function("legend", &legend);
    emscripten::function("saveTrace", &save_trace_command);
}
