// SPDX-License-Identifier: MIT
// The control panel "Mirador 3D": eighteen fields for the viewing parameters,
// the projection choice, "Redibujar", "Salir" and the "&Archivo" and "&Ver"
// menus. It wires the fields and commands to the core and to the scene
// window; all arithmetic lives in the core. A file dropped on either window
// is opened: a camera file's camera is taken, any other file is a scene.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <QMainWindow>
#include <QString>

#include "core/viewer_state.h"
#include "diagnosis/diagnosis.h"
#include "view_settings/fields.h"

class QAction;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mirador::ui {

class SceneWindow;
class StagesWindow;
class UserDialogs;

class ControlPanel : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kLeft = 107;
    static constexpr int kTop = 118;
    static constexpr int kOuterWidth = 235;
    static constexpr int kOuterHeight = 438;

    // Builds the window and its controls with their initial texts, then
    // sets up `state`: the house, its box and the start-up parameters.
    // `decimal_separator` is used to read the fields and write fitted texts.
    ControlPanel(ViewerState& state, UserDialogs& dialogs, const QString& decimal_separator,
                 QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The scene window the commands show, erase and draw on.
    void attach_scene_window(SceneWindow& scene);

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
    // anything else as open_file(): what a drop or the command line opens.
    void open_path(const std::string& path);
    // Opens `path` as open_path() does once the first redraw command after
    // start-up has finished.
    void open_after_start(const std::string& path);
    void stages_command();          // "Ver > &Etapas del proceso"

    // The window "Etapas", once the command has opened it.
    StagesWindow* stages_window() const { return stages_.get(); }

signals:
    // After every redraw command, whether it drew or failed.
    void redraw_command_finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Origin { Command, Repaint };

    // A failure as the error box and "Etapas" show it.
    struct FailureReport {
        QString message;   // the box's main line, without its full stop
        QString in_words;  // the failure in a few Spanish words
        Diagnosis diagnosis;
        std::string file;  // the scene file's name as the diagnosis prints it
    };

    void build_controls();
    void run_redraw(Origin origin);
    void run_scheduled_redraw();
    void schedule_redraw();
    void projection_toggled(int id, bool checked);
    void erase_scene();
    void draw_scene();
    void add_stages_entry();
    void place_stages_window();
    void show_last_redraw_in_stages();
    void show_fitted(const std::optional<FieldTexts>& texts);
    // Runs `command`; a failure it raises is caught here, the one place,
    // and returned with its diagnosis (`scene_path` the file it opened).
    std::optional<FailureReport> attempt(const std::function<void()>& command,
                                         std::string_view scene_path = {});
    // Shows `failure` in the error box, one box at a time.
    void report(const FailureReport& failure, Origin origin);
    void show_report(const FailureReport& failure);
    DiagnosisContext diagnosis_context() const;
    bool handle_file_drag(QEvent* event);

    ViewerState& state_;
    UserDialogs& dialogs_;
    std::string decimal_separator_;
    SceneWindow* scene_ = nullptr;
    std::unique_ptr<StagesWindow> stages_;  // created when first opened

    std::array<QLineEdit*, kFieldCount> fields_{};
    QPushButton* redraw_button_ = nullptr;
    QPushButton* exit_button_ = nullptr;
    QButtonGroup* projection_ = nullptr;
    QRadioButton* perspective_ = nullptr;

    std::optional<std::string> open_after_start_;
    bool loading_ = false;  // a scene file is being opened
    bool redraw_scheduled_ = false;
    bool outer_size_fitted_ = false;
    // The projection of the picture the scene window shows.
    Projection scene_projection_ = Projection::Perspective;
    // The last redraw command stopped before it drew (a field it could not
    // read), with this failure; "Etapas" shows it instead of a drawing.
    std::optional<FailureReport> unread_failure_;
    // The error box is open; failures of what runs meanwhile wait for it to
    // close, each message once.
    bool box_open_ = false;
    std::deque<FailureReport> waiting_reports_;
    // The messages shown since the fields last changed or a redraw drew:
    // a repaint does not show them again.
    std::set<QString> shown_since_change_;
};

}  // namespace mirador::ui
