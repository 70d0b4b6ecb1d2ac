// SPDX-License-Identifier: MIT
// The page's one door into the core and the canvas: the viewer's commands
// (redraw, open, fit, the initial camera, the camera files) over the page's
// one ViewerState, and the scene's pixels, which the page copies to its
// <canvas> byte for byte; "Etapas" has its own file. Every failure comes
// back as the texts of the desktop's error box (the message with its full
// stop, the diagnosis in Spanish) and the fields to focus, never as an
// exception into JavaScript.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <unistd.h>

#include <cstring>
#include <sys/stat.h>
#include <optional>
#include <string>
#include <vector>

#include "core/open_scene.h"
#include "core/printable.h"
#include "core/report.h"
#include "page.h"
#include "stages.h"
#include "view_settings/camera_file.h"
#include "view_settings/fields.h"
#include "view_settings/text_to_number.h"

using emscripten::val;

namespace mirador::web {

namespace {

// Scene files chosen in the page are read from here, under their own name.
constexpr const char* kOpenFolder = "/abrir";

val texts_array(const FieldTexts& texts)
{
    val out = val::array();
    for (const std::string& t : texts) out.call<void>("push", t);
    return out;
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

}  // namespace

// The house, its box and the start-up camera; `separator` is the decimal
// separator of the page's language.
void start(const std::string& separator)
{
    Page& p = page();
    p.separator = separator;
    initialize_viewer_state(p.state);
    erase_scene(p);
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
        p.before_drawing = app::StoppedBeforeDrawing{app::failure_in_words(failure), box_message(failure), diagnosis.hints};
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

// "Guardar imagen...": the scene's picture, ready for the page's PNG writer.
val scene_png_picture() { return picture_for_png(scene_picture(page())); }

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
    emscripten::function("stagesTexts", &stages_texts);
    emscripten::function("observerMoved", &observer_moved);
}
