// SPDX-License-Identifier: MIT
// The viewer without a face: the field texts, the projection, the model and
// the camera, and the commands with their rules. A face (the Qt windows, the
// page) turns its widgets' events into these calls and shows what the
// viewer hands back through the Face it implements; it holds no rule and no
// text of its own.
//
// The rules, in one place:
// - A redraw shows the scene window, takes its viewport, reads the eighteen
//   texts, erases and draws. A text that does not read ends it before the
//   erase; a picture of the other projection is then erased all the same,
//   so that it never stands beside the projection chosen.
// - One error box at a time: a failure that arises while a box is open waits
//   for it to close, once; a repaint does not show again a failure already
//   shown since the last complete drawing.
// - A file is opened by its contents' kind: a camera file's camera is taken,
//   anything else is a scene, loaded by the face (off its event loop) and
//   fitted here.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/camera_history.h"
#include "app/last_redraw.h"
#include "core/viewer_state.h"
#include "diagnosis/diagnosis.h"
#include "view_settings/camera_file.h"
#include "view_settings/camera_moves.h"
#include "view_settings/presets.h"
#include "view_settings/fields.h"
#include "viewing/drawing.h"

namespace mirador::app {

// The error box: the failure's message with its full stop, what it means
// (a sentence a line), and the fields it names (the first takes the focus).
struct Box {
    std::string text;
    std::vector<std::string> details;
    std::vector<int> fields;
    // The program's fixed messages stand in English (texts.h); the details
    // are always Spanish. A face marks the text's language for readers.
    bool english = false;
    friend bool operator==(const Box&, const Box&) = default;
};

// Where a redraw command came from: a command of the user's, or a repaint
// of the control panel (which does not show again a failure already shown).
enum class Origin { Command, Repaint };

// How a face's load of a scene file ended: cancelled (nothing changes), the
// state as loaded and fitted (not yet the viewer's), or a failure.
struct SceneLoad {
    bool cancelled = false;
    std::optional<ViewerState> loaded;
    std::optional<FieldTexts> texts;  // the fitted texts; none for a model without vertices
    std::exception_ptr failure;
};

// What a face does for the viewer.
class Face {
public:
    virtual ~Face() = default;

    // The scene window comes to the front (never taking the keyboard); its
    // client area is the viewport of the next drawing.
    virtual void show_scene() = 0;
    [[nodiscard]] virtual DeviceViewport scene_viewport() = 0;
    // Erases the scene window; draws on it through `drawing` (the lines
    // drawn before a failure stay); shows it as it is now.
    virtual void erase_scene() = 0;
    virtual void draw_scene(const std::function<void(Surface&)>& drawing) = 0;
    virtual void present_scene() = 0;

    // The fields and the projection choice show what the viewer holds.
    virtual void show_field_texts(const FieldTexts& texts) = 0;
    virtual void show_projection(Projection projection) = 0;

    // Opens the error box; the face calls Viewer::box_closed() once the user
    // has closed it (before this returns, for a modal box).
    virtual void show_box(const Box& box) = 0;

    // Loads the scene file `path` as open_scene() does, on a copy of the
    // viewer's state, and hands the outcome to Viewer::scene_loaded() (before
    // this returns, or later).
    virtual void load_scene(const std::string& path) = 0;
    // Whether the file at `path` is a camera file rather than a scene.
    [[nodiscard]] virtual bool is_camera_file(const std::string& path) = 0;
    // Writes `bytes` as the file `path`, whole or not at all; throws Failure.
    virtual void write_file(const std::string& path, std::string_view bytes) = 0;
    // Writes the scene's picture as the file `path` (PNG, or SVG for a name
    // ending in ".svg"); throws Failure.
    virtual void save_scene_picture(const std::string& path) = 0;

    // "Etapas": whether it is shown (it follows every redraw then), and what
    // it is to show.
    [[nodiscard]] virtual bool stages_shown() const = 0;
    virtual void show_last_redraw(const LastRedraw& last) = 0;

    // After every redraw command, whether it drew or failed.
    virtual void redraw_finished() {}
};

class Viewer {
public:
    // Sets up the house, its box and the start-up camera, with the fields'
    // initial texts written with `decimal_separator`.
    Viewer(Face& face, std::string decimal_separator);

    [[nodiscard]] ViewerState& state() { return state_; }
    [[nodiscard]] const ViewerState& state() const { return state_; }
    [[nodiscard]] const std::string& decimal_separator() const { return separator_; }
    [[nodiscard]] const FieldTexts& field_texts() const { return texts_; }
    [[nodiscard]] Projection projection() const { return state_.params.projection; }

    // What the user typed: field `number` (1 to 18) now holds `text`.
    void set_field_text(int number, std::string text);
    void set_field_texts(const FieldTexts& texts);

    // The commands.
    void redraw(Origin origin = Origin::Command);  // "Redibujar", Enter, a repaint
    void choose_projection(Projection projection);  // the projection choice, then a redraw
    void open_scene(const std::string& path);       // "Abrir..." with the file chosen
    void open_camera_file(const std::string& path);  // "Abrir cámara..."
    // The camera file `name` whose bytes are `bytes` (a face that reads the
    // file itself); bytes beyond the camera file's limit are refused as a
    // file of that size is.
    void open_camera_bytes(const std::string& name, std::string_view bytes, std::uint64_t file_size);
    void save_camera_file(const std::string& path);  // "Guardar cámara..."
    void save_picture(const std::string& path);      // "Guardar imagen..."
    void fit();                                      // "Ajustar al modelo"
    void initial_camera();                           // "Cámara inicial"
    // A dropped file, or the one named on the command line: a camera file's
    // camera is taken, any other file is opened as a scene.
    // While a scene loads, it waits for the load to end.
    void open_path(const std::string& path);
    // open_path() once the first redraw command after start-up has ended.
    void open_after_start(const std::string& path);

    // The camera moved from the one drawn last: the fields then hold the new
    // camera as the shortest texts that read back to its doubles, and it is
    // drawn as the redraw command draws those texts. A move that cannot be
    // made (a number beyond a double) is reported and changes nothing.
    void orbit(OrbitAngles angles);  // about the centre of the model's box
    void pan(PanOffset offset);      // VRP along u and v
    void zoom(double factor);        // the window about its centre
    // What the faces' gestures mean: a drag of (dx, dy) pixels orbits, or
    // pans with Shift; a wheel's notches (or + and -) zoom; an arrow key
    // orbits, or pans with Shift.
    void drag(double dx_pixels, double dy_pixels, bool panning);
    void wheel(int notches);
    void arrow_key(ArrowKey key, bool panning);
    // "Ver > Proyecciones clásicas": the preset fitted to the model, with its
    // projection. A model without vertices has nothing to frame.
    void preset(Preset preset);

    // "Deshacer" and "Rehacer": the camera drawn before (or after) the one
    // drawn last, its texts and projection exactly as they were, drawn
    // again. Every camera a command draws is a step (a typed one redrawn, a
    // fit, the initial camera, a camera file, the projection); the moves
    // between begin_gesture() and end_gesture() are one.
    void undo();
    void redo();
    [[nodiscard]] bool can_undo() const { return history_.can_undo() || !drawn_texts_shown(); }
    [[nodiscard]] bool can_redo() const { return history_.can_redo(); }
    void begin_gesture() { history_.begin_gesture(); }
    void end_gesture() { history_.end_gesture(); }

    // What the face reports back.
    void box_closed();
    void scene_loaded(const std::string& path, SceneLoad load);

    // Whether a scene file is being loaded; a file dropped meanwhile is
    // opened once the load is over (the last one, if several are).
    [[nodiscard]] bool loading() const { return loading_; }
    // Whether an error box is open.
    [[nodiscard]] bool box_open() const { return box_open_; }

    // What "Etapas" shows of the last redraw: it again, with the camera and
    // model it drew with, or the failure that stopped it before drawing.
    [[nodiscard]] LastRedraw last_redraw() const;

    // What the diagnosis reads of the viewer.
    [[nodiscard]] DiagnosisContext diagnosis_context(std::string_view scene_path = {}) const;

private:
    struct FailureReport {
        std::string message;   // the box's main line, without its full stop
        std::string in_words;  // the failure in a few Spanish words
        Diagnosis diagnosis;
        std::string file;      // the scene file's name as the diagnosis prints it
        bool english = false;  // the message is the failure's own English text
    };

    std::optional<FailureReport> attempt(const std::function<void()>& command, std::string_view scene_path = {});
    void report(const FailureReport& failure, Origin origin);
    void show_report(const FailureReport& failure);
    void erase_scene();
    void draw_scene();
    void show_texts(const FieldTexts& texts);
    void take_camera(const CameraFile& camera);
    void adopt_scene(const std::string& path, SceneLoad load);
    void show_stages_if_shown();
    [[nodiscard]] std::vector<std::string> warnings(const Trace& trace) const;
    void drew_camera();
    void move_to(const std::function<ViewParams(const ViewParams&)>& move);
    // field_texts_of(camera_file_of(moved)): each field's text written
    // again only where its value differs, bit for bit, from the one it was
    // last written for by a move.
    const FieldTexts& texts_of_moved(const ViewParams& moved);
    void restore(const CameraTexts& camera);
    [[nodiscard]] bool drawn_texts_shown() const;

    Face& face_;
    std::string separator_;
    ViewerState state_;
    FieldTexts texts_;
    // The texts the last redraw read, with their numbers.
    FieldReadings readings_;
    // The texts the last move wrote, and the values they were written for.
    FieldTexts moved_texts_;
    std::array<std::uint64_t, kFieldCount> moved_bits_{};
    std::array<bool, kFieldCount> moved_written_{};
    std::int32_t client_height_ = 0;  // of the scene window at the last redraw
    std::optional<std::string> open_after_start_;
    bool loading_ = false;
    // The last file dropped or named while a scene was loading.
    std::optional<std::string> pending_open_;
    // The projection of the picture the scene window shows.
    Projection scene_projection_ = Projection::Perspective;
    // The last redraw stopped before it drew, with this failure.
    std::optional<FailureReport> unread_failure_;
    bool box_open_ = false;
    std::deque<FailureReport> waiting_;
    // The messages shown since the last complete drawing.
    std::set<std::string> shown_since_change_;
    CameraHistory history_;
    // The camera drawn last, complete (a redraw that stops reading the
    // fields leaves the state's parameters read only in part).
    ViewParams drawn_params_;
};

}  // namespace mirador::app
