// SPDX-License-Identifier: MIT
#include "app/viewer.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

#include "app/texts.h"
#include "core/failure.h"
#include "core/open_scene.h"
#include "core/printable.h"
#include "core/report.h"
#include "geometry/number_chars.h"
#include "viewing/trace.h"

namespace mirador::app {

namespace {

// Turns each request of the face (typed texts, opened files, mouse and key moves, undo) into field
// texts and a projection, and draws the scene from them. Camera moves, presets, camera files and
// undo end in redraw(), which reads the fields back into state_.params; a loaded scene and a fit
// draw straight from state_ instead. Commands that can fail run inside attempt(), whose report
// goes to report(), which keeps one box open at a time. Before it draws, each path calls
// drew_camera(), so that history_ and drawn_params_ follow the camera drawn last, the start of the
// next move or undo.
FieldTextViews views_of(const FieldTexts& texts)
{
    FieldTextViews views;
    for (std::size_t i = 0; i < texts.size(); ++i) views[i] = texts[i];
    return views;
}

}  // namespace

// texts_ is built from separator_ and history_ from texts_, so the class must declare these
// members in that order. The parameter has been moved from by then, which is why separator_ is
// read and not decimal_separator.
Viewer::Viewer(Face& face, std::string decimal_separator)
    : face_(face),
      separator_(std::move(decimal_separator)),
      texts_(initial_field_texts(separator_)),
      history_({texts_, Projection::Perspective})
{
    initialize_viewer_state(state_);
    // Gives a move made before the first drawing a camera to start from.
    drawn_params_ = state_.params;
}

// `number` counts from 1, so field 1 is texts_[0]; a number outside the fields is ignored.
void Viewer::set_field_text(int number, std::string text)
{
    if (number < 1 || number > static_cast<int>(texts_.size())) return;
    std::string& held = texts_[static_cast<std::size_t>(number - 1)];
    // The same text again is no change: the messages already shown stay remembered, and a repaint
    // does not open their box a second time.
    if (held == text) return;
    held = std::move(text);
    // A changed field may well fail again with the same message: it is shown.
    shown_since_change_.clear();
}

void Viewer::set_field_texts(const FieldTexts& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) set_field_text(static_cast<int>(i) + 1, texts[i]);
}

// texts_ is updated before the face shows it, so a face that reports its own field edits back
// through set_field_text() finds equal texts and changes nothing.
void Viewer::show_texts(const FieldTexts& texts)
{
    set_field_texts(texts);
    face_.show_field_texts(texts_);
}

// The context points into state_, so it describes the parameters and the model as they are when
// diagnose() or warn() reads it.
DiagnosisContext Viewer::diagnosis_context(std::string_view scene_path) const
{
    DiagnosisContext context;
    context.language = Language::Spanish;
    context.decimal_separator = separator_;
    context.params = &state_.params;
    context.model = &state_.model;
    context.client_height = client_height_;
    context.scene_path = scene_path;
    return context;
}

// Gives nothing when `command` succeeds. Only Failure and bad_alloc become reports; another
// exception passes on to the caller. The diagnosis is made after the command stopped, so it sees
// whatever the command had already changed in state_.
std::optional<Viewer::FailureReport> Viewer::attempt(const std::function<void()>& command,
                                                     std::string_view scene_path)
{
    try {
        command();
        return std::nullopt;
    } catch (const Failure& failure) {
        std::string message = box_message(failure);
        // A message that box_message() gives back unchanged counts as English. The comparison has
        // to come before `message` is moved into the report.
        const bool english = message == failure.what();
        return FailureReport{std::move(message), failure_in_words(failure),
                             diagnose(failure, diagnosis_context(scene_path)), printable(scene_path), english};
    } catch (const std::bad_alloc& failure) {
        // Out of memory there is no diagnosis, so the box has no details and marks no fields.
        return FailureReport{box_message(failure), failure_in_words(failure), {}, {}};
    }
}

// A command's failure is shown even if the same message was shown before, a repaint's only once
// until something changes. If message A is open and a command fails with A again, it joins the
// queue, but box_closed() drops it unless a field has changed or a redraw has succeeded meanwhile.
void Viewer::report(const FailureReport& failure, Origin origin)
{
    if (origin == Origin::Repaint && shown_since_change_.count(failure.message) != 0) {
        // Shown already, and nothing has changed since: the repaint is most
        // likely the one that closing its box caused.
        return;
    }
    if (box_open_) {
        // Never two boxes at once: it waits for the open one to close, once.
        const bool waiting = std::any_of(waiting_.begin(), waiting_.end(),
                                         [&](const FailureReport& r) { return r.message == failure.message; });
        if (!waiting && (origin == Origin::Command || shown_since_change_.count(failure.message) == 0)) {
            waiting_.push_back(failure);
        }
        return;
    }
    show_report(failure);
}

void Viewer::show_report(const FailureReport& failure)
{
    // Both marks are set before the face is called: a repaint that fails while show_box() is still
    // running then finds the box open and its message noted.
    box_open_ = true;
    shown_since_change_.insert(failure.message);
    Box box;
    box.text = report_text(failure.message);
    for (const std::string& hint : failure.diagnosis.hints) box.details.push_back(detail_line(hint, failure.file));
    box.fields = failure.diagnosis.fields;
    box.english = failure.english;
    face_.show_box(box);
}

// The face has to call this for each box it closes, or box_open_ stays set and later failures only
// queue up. Waiting messages shown in the meantime are dropped, and the first that is left opens
// the next box.
void Viewer::box_closed()
{
    box_open_ = false;
    while (!waiting_.empty()) {
        // Moved out first, because pop_front() destroys the element.
        const FailureReport next = std::move(waiting_.front());
        waiting_.pop_front();
        if (shown_since_change_.count(next.message) == 0) {
            show_report(next);
            return;
        }
    }
}

// Notes the projection the scene window now belongs to; redraw() compares it to tell whether an
// old picture may stay.
void Viewer::erase_scene()
{
    face_.erase_scene();
    scene_projection_ = state_.params.projection;
}

void Viewer::draw_scene()
{
    // The trace is recorded only while "Etapas" is shown to follow it.
    if (!face_.stages_shown()) {
        face_.draw_scene([&](Surface& surface) { mirador::redraw(state_.params, state_.model, surface); });
        return;
    }
    TraceRecorder recorder;
    LastRedraw last;
    try {
        face_.draw_scene([&](Surface& surface) { mirador::redraw(state_.params, state_.model, surface, &recorder); });
    } catch (const Failure& failure) {
        // The trace up to the failure still goes to "Etapas", with the diagnosis as its hints in
        // place of warnings.
        last.hints = diagnose(failure, diagnosis_context()).hints;
        last.params = state_.params;
        last.model = state_.model;
        last.trace = recorder.trace();
        face_.show_last_redraw(last);
        // Passed on so that the attempt() around the drawing makes the report.
        throw;
    }
    last.params = state_.params;
    last.model = state_.model;
    last.trace = recorder.trace();
    last.hints = warnings(last.trace);
    face_.show_last_redraw(last);
}

std::vector<std::string> Viewer::warnings(const Trace& trace) const
{
    std::vector<std::string> hints = warn(diagnosis_context(), tally_edges(trace)).hints;
    // A model without vertices draws nothing, which no camera would mend.
    if (state_.model.vertex_count <= 0) hints.push_back(empty_model_warning());
    return hints;
}

void Viewer::show_stages_if_shown()
{
    if (face_.stages_shown()) face_.show_last_redraw(last_redraw());
}

// Rebuilds what "Etapas" shows from the state alone, so it also serves when no trace was recorded
// at the time of the drawing.
LastRedraw Viewer::last_redraw() const
{
    LastRedraw last;
    last.params = state_.params;
    last.model = state_.model;
    if (unread_failure_) {
        // The last redraw stopped reading the fields: it computed nothing.
        last.stopped = StoppedBeforeDrawing{unread_failure_->in_words, unread_failure_->message,
                                            unread_failure_->diagnosis.hints};
        return last;
    }
    // The last redraw again, with the parameters it drew with, onto no
    // picture: the scene window keeps what it shows.
    NoPicture surface(client_height_ != 0 ? client_height_ : state_.params.viewport.y_max);
    TraceRecorder recorder;
    try {
        mirador::redraw(state_.params, state_.model, surface, &recorder);
        last.hints = warnings(recorder.trace());
    } catch (const Failure& failure) {
        // Reported when that redraw ran; the trace ends with it.
        last.hints = diagnose(failure, diagnosis_context()).hints;
    } catch (const std::bad_alloc&) {
    }
    // Reached after a failure too: the trace then holds the steps recorded until it stopped.
    last.trace = recorder.trace();
    return last;
}

void Viewer::redraw(Origin origin)
{
    // Separates a failure before the fields were read, which leaves the old picture standing, from
    // one while drawing, after the scene was erased.
    bool drawing = false;
    const std::optional<FailureReport> failure = attempt([&] {
        face_.show_scene();
        // The viewport is measured anew at each redraw, after the scene is shown, so a resized
        // window is followed.
        state_.params.viewport = face_.scene_viewport();
        client_height_ = state_.params.viewport.y_max;
        read_fields(state_.params, texts_, separator_, readings_);
        drawing = true;
        // Comes before the drawing, so a camera that reads but fails to draw still enters the
        // history and is where the next move starts.
        drew_camera();
        unread_failure_.reset();
        erase_scene();
        draw_scene();
    });
    if (!failure) {
        // After a success the same message counts as new, even from a repaint.
        shown_since_change_.clear();
    } else if (!drawing) {
        // Nothing is drawn; but a picture of the other projection does not
        // stay beside the projection chosen.
        if (scene_projection_ != state_.params.projection) {
            // erase_scene() also updates scene_projection_, so the next repaint that fails on the
            // same fields does not erase again.
            erase_scene();
            face_.present_scene();
        }
        // Has to be set before "Etapas" is refreshed: last_redraw() looks at it to show why
        // nothing was computed.
        unread_failure_ = *failure;
        show_stages_if_shown();
    }
    if (failure) report(*failure, origin);
    face_.redraw_finished();
    if (open_after_start_) {
        const std::string path = std::move(*open_after_start_);
        // Emptied before the path is opened, since opening can lead to another redraw, which would
        // open it again.
        open_after_start_.reset();
        open_path(path);
    }
}

// The projection is set before the redraw, so that even if the fields do not read, redraw() sees
// that the old picture no longer matches and erases it.
void Viewer::choose_projection(Projection projection)
{
    state_.params.projection = projection;
    redraw(Origin::Command);
}

// The path waits for the end of the next redraw; a second call before then replaces it.
void Viewer::open_after_start(const std::string& path) { open_after_start_ = path; }

// loading_ stays set until scene_loaded(), so the face must call that for each load, cancelled and
// failed ones included. One path waits at most: a later one replaces it.
void Viewer::open_scene(const std::string& path)
{
    // A file dropped while one is loading is opened once that load is over.
    if (loading_) {
        pending_open_ = path;
        return;
    }
    loading_ = true;
    face_.load_scene(path);
}

void Viewer::scene_loaded(const std::string& path, SceneLoad load)
{
    // Cleared first, or open_path() below would put the waiting path off again.
    loading_ = false;
    adopt_scene(path, std::move(load));
    if (pending_open_) {
        const std::string next = std::move(*pending_open_);
        pending_open_.reset();
        open_path(next);
    }
}

// A cancelled or failed load leaves state_, the fields and the picture as they were. A loaded one
// replaces state_ whole and is drawn from its own parameters, without reading the fields back.
void Viewer::adopt_scene(const std::string& path, SceneLoad load)
{
    if (load.cancelled) return;  // nothing changed
    const std::optional<FailureReport> failure = attempt(
        [&] {
            // Thrown again inside attempt(), so a failure of the loader gets the same diagnosis as
            // one raised here, with the scene's path.
            if (load.failure) std::rethrow_exception(load.failure);
            if (!load.loaded) return;
            state_ = std::move(*load.loaded);
            // A model without vertices has nothing to frame: the fields stay.
            if (load.texts) {
                show_texts(*load.texts);
                // The fit is a perspective view; the choice follows it.
                face_.show_projection(Projection::Perspective);
            }
            drew_camera();
            unread_failure_.reset();
            erase_scene();
            draw_scene();
        },
        path);
    if (failure) report(*failure, Origin::Command);
}

void Viewer::open_path(const std::string& path)
{
    // A camera file waits as well: the scene being loaded replaces state_ when it arrives, and
    // would undo a camera taken before it.
    if (loading_) {
        pending_open_ = path;
        return;
    }
    if (face_.is_camera_file(path)) {
        open_camera_file(path);
    } else {
        open_scene(path);
    }
}

// The camera goes through the field texts, so redraw() reads and reports its values as if they had
// been typed.
void Viewer::take_camera(const CameraFile& camera)
{
    show_texts(field_texts_of(camera, separator_));
    face_.show_projection(camera.projection);
    state_.params.projection = camera.projection;
    redraw(Origin::Command);
}

void Viewer::open_camera_file(const std::string& path)
{
    CameraFile camera;
    // Read into a local first: if the file fails, the fields and the picture stay.
    if (const auto failure = attempt([&] { camera = read_camera_file(path); })) {
        report(*failure, Origin::Command);
        return;
    }
    take_camera(camera);
}

void Viewer::open_camera_bytes(const std::string& name, std::string_view bytes, std::uint64_t file_size)
{
    CameraFile camera;
    const auto failure = attempt([&] {
        // Either size can refuse the file, so bytes cut short do not hide a file that is too
        // large.
        if (file_size > kMaxCameraFileSize || bytes.size() > kMaxCameraFileSize) {
            throw CameraFileError(CameraFileError::Kind::TooLarge, name, 0, {});
        }
        camera = parse_camera_file(bytes, name);
    });
    if (failure) {
        report(*failure, Origin::Command);
        return;
    }
    take_camera(camera);
}

void Viewer::save_camera_file(const std::string& path)
{
    const auto failure = attempt([&] {
        // Only texts that read are saved; the parameters stay as they are.
        ViewParams scratch = state_.params;
        // Called only for the failure it throws, before anything is written; `scratch` is then
        // dropped.
        read_fields(scratch, views_of(texts_), separator_);
        const CameraFile camera = camera_file_of_fields(texts_, state_.params.projection, separator_);
        face_.write_file(path, camera_file_text(camera));
    });
    if (failure) report(*failure, Origin::Command);
}

void Viewer::save_picture(const std::string& path)
{
    if (const auto failure = attempt([&] { face_.save_scene_picture(path); })) {
        report(*failure, Origin::Command);
    }
}

// Draws from state_ without reading the fields, so texts that do not read cannot stop it. When
// refit_scene() gives no texts, the fields stay and the scene is drawn again.
void Viewer::fit()
{
    const std::optional<FailureReport> failure = attempt([&] {
        if (const std::optional<FieldTexts> fitted = refit_scene(state_, separator_)) {
            show_texts(*fitted);
            face_.show_projection(Projection::Perspective);
        }
        face_.show_scene();
        drew_camera();
        unread_failure_.reset();
        erase_scene();
        draw_scene();
    });
    if (failure) report(*failure, Origin::Command);
}

// Resets the camera only; the model stays loaded.
void Viewer::initial_camera()
{
    show_texts(initial_field_texts(separator_));
    face_.show_projection(Projection::Perspective);
    state_.params.projection = Projection::Perspective;
    redraw(Origin::Command);
}

void Viewer::drew_camera()
{
    history_.drew(texts_, state_.params.projection);
    drawn_params_ = state_.params;
}

// Writes only the fields whose value changed since the last call, as a drag may ask for texts many
// times. The reference is to a member that the next call overwrites.
const FieldTexts& Viewer::texts_of_moved(const ViewParams& moved)
{
    CameraFile one;
    ViewParams p = moved;
    for (const FieldDescriptor& field : kFields) {
        // field.edit counts from 1, so edit 1 is index 0.
        const auto i = static_cast<std::size_t>(field.edit - 1);
        const double value = field.value(p);
        const auto bits = std::bit_cast<std::uint64_t>(value);
        // Bits are compared and not values, so 0.0 and -0.0 count as different and a NaN as equal
        // to itself.
        if (moved_written_[i] && moved_bits_[i] == bits) continue;
        // The field's text as camera_file_of and field_texts_of write it.
        one.texts[i] = shortest_chars(value);
        moved_texts_[i] = field_texts_of(one, separator_)[i];
        // Emptied again so that `one` holds a single field's text at each conversion.
        one.texts[i].clear();
        moved_bits_[i] = bits;
        moved_written_[i] = true;
    }
    return moved_texts_;
}

// Starts from the parameters drawn last, not from the texts, so texts typed since then are
// overwritten. If `move` fails, nothing has changed. Only the fields and the projection of its
// result are taken over; redraw() measures the viewport again.
void Viewer::move_to(const std::function<ViewParams(const ViewParams&)>& move)
{
    std::optional<ViewParams> moved;
    if (const auto failure = attempt([&] { moved = move(drawn_params_); })) {
        report(*failure, Origin::Command);
        return;
    }
    show_texts(texts_of_moved(*moved));
    if (moved->projection != state_.params.projection) face_.show_projection(moved->projection);
    state_.params.projection = moved->projection;
    redraw(Origin::Command);
}

void Viewer::orbit(OrbitAngles angles)
{
    move_to([&](const ViewParams& p) { return mirador::orbit(p, state_.box, angles.azimuth_degrees, angles.elevation_degrees); });
}

void Viewer::pan(PanOffset offset)
{
    move_to([&](const ViewParams& p) { return mirador::pan(p, offset.du, offset.dv); });
}

void Viewer::zoom(double factor)
{
    move_to([&](const ViewParams& p) { return mirador::zoom(p, factor); });
}

// The pan is worked out from the same drawn_params_ that move_to() then moves, so its offset fits
// the camera it is applied to.
void Viewer::drag(double dx_pixels, double dy_pixels, bool panning)
{
    if (panning) {
        pan(pan_for_drag(drawn_params_, dx_pixels, dy_pixels));
    } else {
        orbit(orbit_for_drag(dx_pixels, dy_pixels));
    }
}

void Viewer::wheel(int notches)
{
    // A move of no notches would still redraw and replace texts typed since the last drawing.
    if (notches == 0) return;
    move_to([&](const ViewParams& p) { return mirador::zoom(p, zoom_factor_for_notches(notches)); });
}

void Viewer::arrow_key(ArrowKey key, bool panning)
{
    if (panning) {
        pan(pan_for_key(drawn_params_, key));
    } else {
        orbit(orbit_for_key(key));
    }
}

void Viewer::preset(Preset preset)
{
    if (state_.model.vertex_count <= 0) return;
    move_to([&](const ViewParams& p) {
        // Framed from the model's box and the viewport alone, so the result does not depend on the
        // present camera.
        ViewParams framed = preset_view(preset, state_.box, p.viewport);
        framed.projection = preset_row(preset).projection;
        return framed;
    });
}

bool Viewer::drawn_texts_shown() const
{
    return history_.current() == CameraTexts{texts_, state_.params.projection};
}

// If the fields read, the redraw hands this same camera to history_.drew() again.
void Viewer::restore(const CameraTexts& camera)
{
    show_texts(camera.texts);
    face_.show_projection(camera.projection);
    state_.params.projection = camera.projection;
    redraw(Origin::Command);
}

// With B drawn last and C typed but not drawn, the first undo restores B without moving in the
// history; the next one asks history_ for the camera before B.
void Viewer::undo()
{
    // Texts typed since the last drawing are undone first: the fields show
    // the camera drawn last again.
    if (!drawn_texts_shown()) {
        restore(history_.current());
        return;
    }
    if (const std::optional<CameraTexts> before = history_.undo()) restore(*before);
}

// Does nothing when no later camera is held; otherwise that camera also replaces texts typed since
// the last drawing.
void Viewer::redo()
{
    if (const std::optional<CameraTexts> after = history_.redo()) restore(*after);
}

}  // namespace mirador::app
