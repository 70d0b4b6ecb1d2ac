// SPDX-License-Identifier: MIT
// The control panel "Mirador 3D": eighteen fields for the viewing parameters,
// the projection choice, "Redibujar", "Salir" and the "&Archivo" and "&Ver"
// menus. It is the desktop's face of the viewer (app/viewer.h): its widgets'
// events become the viewer's commands, and it shows what the viewer hands
// back on its widgets and the scene window. A file dropped on either window
// is opened as the viewer opens it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QMainWindow>
#include <QString>

#include "app/homework.h"
#include "app/viewer.h"
#include "core/viewer_state.h"
#include "view_settings/fields.h"

class QAction;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mirador::ui {

class ExerciseWindow;
class SceneWindow;
class StagesWindow;
class UserDialogs;

class ControlPanel : public QMainWindow, private app::Face {
    Q_OBJECT

public:
    static constexpr int kLeft = 107;
    static constexpr int kTop = 118;
    static constexpr int kOuterWidth = 235;
    static constexpr int kOuterHeight = 438;

    // Builds the window and its controls with their initial texts, and the
    // viewer behind them (the house, its box and the start-up parameters).
    // `decimal_separator` is used to read the fields and write fitted texts.
    ControlPanel(UserDialogs& dialogs, const QString& decimal_separator, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The scene window the commands show, erase and draw on.
    void attach_scene_window(SceneWindow& scene);

    app::Viewer& viewer() { return viewer_; }

    // Field `number` (1 to 18), Edit1 to Edit18.
    QLineEdit* field(int number) const;

    // The commands, as the controls and the menu run them.
    void redraw_command();          // "Redibujar", Enter in a field
    void open_command();            // "&Abrir..."
    void save_picture_command();    // "&Guardar imagen..."
    void open_camera_command();     // "Abrir &cámara..."
    void save_camera_command();     // "Guardar cá&mara..."
    void fit_command();             // "&Ajustar al modelo"
    void initial_camera_command();  // "&Cámara inicial"
    void exit_command();            // "Salir", "&Salir"

    // Opens the scene file at `path`, given as the bytes the system names it
    // by, as "&Abrir..." does with the file chosen in its dialog. The file is
    // read off the event loop, with a progress dialog when it takes long
    // (scene_loader.h); this returns once the open has ended.
    void open_file(const std::string& path);
    // Takes the camera of the camera file at `path` into the fields and the
    // projection choice and redraws; a file that cannot be read changes
    // nothing and is reported.
    void open_camera_file(const std::string& path);
    // Writes the fields' texts and the projection as a camera file at `path`,
    // whole or not at all; fields that do not read are reported as the
    // redraw reports them, and nothing is written.
    void save_camera_file(const std::string& path);
    // A camera file (by its extension or MIME type) as open_camera_file(),
    // an exercise ("*.exercise") as open_exercise_file(), anything else as
    // open_file(): what a drop opens.
    void open_path(const std::string& path);
    // Opens `path` as open_path() does once the first redraw command after
    // start-up has finished (the file named on the command line).
    void open_after_start(const std::string& path);
    void stages_command();          // "Ver > &Etapas del proceso"
    // "Ver > Modo presentación": the panel, the scene and "Etapas" (its
    // step picture over its matrix, larger) side by side across the
    // screen, none over another; again, back to the usual "Etapas".
    void presentation_command(bool on);

    // The window "Etapas", once the command has opened it.
    StagesWindow* stages_window() const { return stages_.get(); }

    // "Archivo > Abrir ejercicio...": the exercise file at `path` opened as
    // app/homework.h opens it (the student's identifier asked when it needs
    // one, its scene file read beside it), its panel "Ejercicio" shown and
    // "Etapas" hiding what would answer it; a file at fault is reported and
    // changes nothing.
    void open_exercise_command();
    void open_exercise_file(const std::string& path);
    // "Guardar respuestas...": the answers as an answer file at `path`,
    // whole or not at all; an answer that does not read is reported and
    // nothing is written.
    void save_answers_command();
    void save_answers_file(const std::string& path);
    // Whether answers typed and not saved may be lost: none are, or the user
    // said so.
    bool answers_may_be_lost();
    ExerciseWindow* exercise_window() const { return exercise_.get(); }
    const app::Homework& homework() const { return homework_; }

signals:
    // After every redraw command, whether it drew or failed.
    void redraw_command_finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Quitting with answers typed and not saved asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    // What the viewer asks of its face.
    void show_scene() override;
    DeviceViewport scene_viewport() override;
    void erase_scene() override;
    void draw_scene(const std::function<void(Surface&)>& drawing) override;
    void present_scene() override;
    void show_field_texts(const FieldTexts& texts) override;
    void show_projection(Projection projection) override;
    void show_box(const app::Box& box) override;
    void load_scene(const std::string& path) override;
    bool is_camera_file(const std::string& path) override;
    void write_file(const std::string& path, std::string_view bytes) override;
    void save_scene_picture(const std::string& path) override;
    bool stages_shown() const override;
    void show_last_redraw(const app::LastRedraw& last) override;
    void redraw_finished() override;

    void build_controls();
    void run_scheduled_redraw();
    void schedule_redraw();
    void projection_toggled(int id, bool checked);
    void add_stages_entry();
    void add_presets_entry();
    void add_presentation_entry();
    void add_edit_menu();
    void add_exercise_entry();
    void show_error_text(const std::string& text);
    void place_stages_window();
    // The panel at the screen's left, the scene beside it, "Etapas" in the
    // rest of the screen's width and all its height.
    void arrange_in_columns();
    bool handle_file_drag(QEvent* event);

    UserDialogs& dialogs_;
    std::string decimal_separator_;
    SceneWindow* scene_ = nullptr;
    std::unique_ptr<StagesWindow> stages_;  // created when first opened
    QAction* presentation_action_ = nullptr;

    std::array<QLineEdit*, kFieldCount> fields_{};
    // Each field's text as it last changed (textChanged), in UTF-8.
    std::array<std::string, kFieldCount> shown_texts_{};
    QPushButton* redraw_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QButtonGroup* projection_ = nullptr;
    QRadioButton* perspective_ = nullptr;
    QAction* undo_action_ = nullptr;
    QAction* redo_action_ = nullptr;

    bool redraw_scheduled_ = false;
    bool outer_size_fitted_ = false;
    app::Viewer viewer_;
    app::Homework homework_;
    std::unique_ptr<ExerciseWindow> exercise_;  // created when an exercise first opens
};

}  // namespace mirador::ui
