// SPDX-License-Identifier: MIT
// The page's one door into the viewer (app::Viewer) and its pictures: each
// DOM event the page turns into a call here (the fields' texts as the page
// holds them, then the command), and each call answers what the page is to
// show (face.h: the fields, the projection, the error box, a file to load
// or download); the scene's pixels the page copies to its <canvas> byte for
// byte. "Etapas" has its own file. No rule and no text of the viewer is
// here: they are the viewer's.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/texts.h"
#include "app/viewer.h"
#include "core/open_scene.h"
#include "core/printable.h"
#include "face.h"
#include "homework.h"
#include "page.h"
#include "scene_slices.h"
#include "stages.h"
#include "view_settings/camera_file.h"
#include "view_settings/camera_moves.h"
#include "view_settings/presets.h"
#include "view_settings/fields.h"

using emscripten::val;

namespace mirador::web {

namespace {

// The files chosen in the page stand here, under their own names, as far
// as the viewer reads them itself (a camera file's first bytes); a scene
// file is read in the page's worker.
constexpr const char* kOpenFolder = "/abrir";

struct Session {
    PageFace face{page()};
    app::Viewer viewer;
    explicit Session(const std::string& separator) : viewer(face, separator) {}
};

std::unique_ptr<Session>& session()
{
    static std::unique_ptr<Session> s;
    return s;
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

// The name under which the file `name` chosen in the page stands for the
// viewer: only the name's last part, as a browser gives no folder.
std::string open_name(const std::string& name)
{
    std::string base = name.substr(name.find_last_of('/') + 1);
    if (base.empty() || base == "." || base == "..") base = "escena";
    return base;
}

// Puts `bytes` (a Uint8Array, or null for a file that cannot be read) where
// the viewer reads the file `name`.
void place_file(const std::string& name, const val& bytes)
{
    if (bytes.isNull() || bytes.isUndefined()) {
        std::remove(name.c_str());
        return;
    }
    // Through the C library: the module has no C++ streams.
    const std::string text = bytes.as<std::string>();
    if (std::FILE* file = std::fopen(name.c_str(), "wb")) {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) std::perror(name.c_str());
        if (std::fclose(file) != 0) std::perror(name.c_str());
    } else {
        std::perror(name.c_str());
    }
}

// Runs `command` on the viewer after taking the page's texts, and answers
// what it showed.
template <typename Command>
val command(const std::string& texts, Command run)
{
    Session& s = *session();
    s.viewer.set_field_texts(texts_of(texts));
    run(s.viewer);
    return s.face.effects();
}

}  // namespace

val viewer_command(const std::string& texts, const std::function<void(app::Viewer&)>& run)
{
    return command(texts, run);
}

// The viewer with the house, its box and the start-up camera; `separator`
// is the decimal separator of the page's language. Answers the fields'
// texts.
val start(const std::string& separator)
{
    Page& p = page();
    p.separator = separator;
    mkdir(kOpenFolder, 0700);
    if (chdir(kOpenFolder) != 0) std::perror(kOpenFolder);
    session() = std::make_unique<Session>(separator);
    // The page reads the viewer's own state, which lives as long as the
    // session ("Etapas" and the diagnoses read its camera and model).
    p.viewer_state = &std::as_const(session()->viewer).state();
    page().last_redraw = [] { return session()->viewer.last_redraw(); };
    p.redraw_to_show.reset();
    p.redraw_given = false;
    val out = session()->face.effects();
    val texts = val::array();
    for (const std::string& t : session()->viewer.field_texts()) texts.call<void>("push", t);
    out.set("texts", texts);
    return out;
}

// What each field holds, in Spanish ("PRP z: punto de referencia de
// proyección, coordenada n"), by edit number, for its tooltip.
val field_descriptions()
{
    val out = val::array();
    for (const FieldDescriptor& field : kFields) out.call<void>("push", std::string(field.description));
    return out;
}

// The first drawing, as the desktop's first repaint of its panel.
val first_drawing(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.redraw(app::Origin::Repaint); });
}

// "Redibujar" and Enter in a field.
val redraw_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.redraw(); });
}

// A choice of projection, which redraws.
val projection_command(const std::string& texts, bool parallel)
{
    return command(texts, [&](app::Viewer& v) {
        v.choose_projection(parallel ? Projection::Parallel : Projection::Perspective);
    });
}

// "Abrir..." and a file dropped on the page: the viewer opens a camera
// file's camera, or asks the page to load a scene (the answer's `load`),
// which the page's worker then reads (scene_slices.h); `head` holds the
// file's first bytes (at most one more than a camera file's limit), or null
// when it cannot be read.
val open_path_command(const std::string& texts, const std::string& name, const val& head)
{
    place_file(open_name(name), head);
    return command(texts, [&](app::Viewer& v) { v.open_path(open_name(name)); });
}

// "Abrir cámara...", with the file's first bytes as for a dropped file.
val open_camera_command(const std::string& texts, const std::string& name, const val& head)
{
    place_file(open_name(name), head);
    return command(texts, [&](app::Viewer& v) { v.open_camera_file(open_name(name)); });
}

// The page's worker has read the file `name` (its answer, scene_slices.h),
// or the user cancelled the load (null).
val scene_loaded_command(const std::string& texts, const std::string& name, const val& answer)
{
    return command(texts, [&](app::Viewer& v) {
        app::SceneLoad load;
        if (answer.isNull() || answer.isUndefined()) {
            load.cancelled = true;
        } else {
            try {
                ViewerState state = v.state();
                load.texts = open_loaded_scene(state, loaded_model(answer), v.decimal_separator());
                load.loaded = std::move(state);
            } catch (...) {
                load.failure = std::current_exception();
            }
        }
        v.scene_loaded(open_name(name), std::move(load));
    });
}

// The model the page's worker starts a load from.
val current_model_bytes() { return model_bytes(session()->viewer.state().model); }

// The progress dialog's line for the file `name`.
std::string opening_text(const std::string& name) { return app::opening_file(printable(open_name(name))); }

val fit_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.fit(); });
}

val initial_camera_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.initial_camera(); });
}

// "Guardar cámara..." and "Guardar imagen...": the answer's `download`.
val save_camera_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.save_camera_file("camara.camera"); });
}

val save_picture_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.save_picture("escena.png"); });
}

// "Editar > Deshacer" and "Rehacer", and what "Editar" offers:
// {undo, redo}, whether each would do anything with the fields as they are.
val undo_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.undo(); });
}

val redo_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.redo(); });
}

val edit_state(const std::string& texts)
{
    Session& s = *session();
    s.viewer.set_field_texts(texts_of(texts));
    val out = val::object();
    out.set("undo", s.viewer.can_undo());
    out.set("redo", s.viewer.can_redo());
    return out;
}

// The scene's gestures, as the desktop's scene window has them: a drag of
// (dx, dy) pixels orbits, or pans with Shift, one step of "Deshacer" from
// its start to its end; wheel notches (and + and -) zoom; an arrow key
// orbits, or pans with Shift.
void begin_gesture() { session()->viewer.begin_gesture(); }
void end_gesture() { session()->viewer.end_gesture(); }

val drag_command(const std::string& texts, double dx, double dy, bool panning)
{
    return command(texts, [&](app::Viewer& v) { v.drag(dx, dy, panning); });
}

val wheel_command(const std::string& texts, int notches)
{
    return command(texts, [&](app::Viewer& v) { v.wheel(notches); });
}

// A pinch: the window scaled by 1 / `factor` about its centre.
val zoom_command(const std::string& texts, double factor)
{
    return command(texts, [&](app::Viewer& v) { v.zoom(factor); });
}

// `key`: 0 to 3 for left, right, up, down.
val arrow_key_command(const std::string& texts, int key, bool panning)
{
    return command(texts, [&](app::Viewer& v) {
        if (key >= 0 && key <= 3) v.arrow_key(static_cast<ArrowKey>(key), panning);
    });
}

// "Ver > Proyecciones clásicas": the entries [{key, name}], and the preset
// named by its key.
val presets()
{
    val out = val::array();
    for (const PresetRow& row : kPresets) {
        val entry = val::object();
        entry.set("key", std::string(row.key));
        entry.set("name", std::string(row.spanish));
        out.call<void>("push", entry);
    }
    return out;
}

val preset_command(const std::string& texts, const std::string& key)
{
    return command(texts, [&](app::Viewer& v) {
        if (const std::optional<Preset> preset = find_preset(key)) v.preset(*preset);
    });
}

// The error box was closed: the next failure waiting, if any, is shown.
val box_closed_command(const std::string& texts)
{
    return command(texts, [](app::Viewer& v) { v.box_closed(); });
}

std::size_t max_camera_file_size() { return kMaxCameraFileSize; }

// "Etapas" is shown or hidden; shown, it follows every redraw, and starts
// from the last one.
void set_stages_shown(bool shown)
{
    Session& s = *session();
    s.face.stages = shown;
    if (shown) s.face.show_last_redraw(s.viewer.last_redraw());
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
    emscripten::function("fieldDescriptions", &field_descriptions);
    emscripten::function("firstDrawing", &first_drawing);
    emscripten::function("redraw", &redraw_command);
    emscripten::function("chooseProjection", &projection_command);
    emscripten::function("openPath", &open_path_command);
    emscripten::function("openCamera", &open_camera_command);
    emscripten::function("sceneLoaded", &scene_loaded_command);
    emscripten::function("modelBytes", &current_model_bytes);
    emscripten::function("loadSceneSlices", &load_scene_slices);
    emscripten::function("openingText", &opening_text);
    emscripten::function("fit", &fit_command);
    emscripten::function("initialCamera", &initial_camera_command);
    emscripten::function("saveCamera", &save_camera_command);
    emscripten::function("savePicture", &save_picture_command);
    emscripten::function("boxClosed", &box_closed_command);
    emscripten::function("beginGesture", &begin_gesture);
    emscripten::function("endGesture", &end_gesture);
    emscripten::function("drag", &drag_command);
    emscripten::function("wheel", &wheel_command);
    emscripten::function("zoom", &zoom_command);
    emscripten::function("arrowKey", &arrow_key_command);
    emscripten::function("presets", &presets);
    emscripten::function("preset", &preset_command);
    emscripten::function("undo", &undo_command);
    emscripten::function("redo", &redo_command);
    emscripten::function("editState", &edit_state);
    emscripten::function("setStagesShown", &set_stages_shown);
    emscripten::function("maxCameraFileSize", &max_camera_file_size);
    emscripten::function("sceneRgba", &scene_rgba);
    emscripten::function("scenePngPicture", &scene_png_picture);
    emscripten::function("stages", &stages);
    emscripten::function("stepView", &step_view);
    emscripten::function("stageMoveTo", &stage_move_to);
    emscripten::function("stagePlay", &stage_play);
    emscripten::function("stageTick", &stage_tick);
    emscripten::function("labelBoxes", &label_boxes);
    emscripten::function("saveStage", &save_stage_command);
    emscripten::function("legend", &legend);
    emscripten::function("saveTrace", &save_trace_command);
    emscripten::function("stagesTexts", &stages_texts);
    emscripten::function("observerMoved", &observer_moved);
    emscripten::function("setStagePresentation", &set_stage_presentation);
    emscripten::function("copiedFactor", &copied_factor);
}
