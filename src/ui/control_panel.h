// SPDX-License-Identifier: MIT
// The control panel "Mirador 3D": eighteen fields for the viewing parameters,
// the projection choice, "Redibujar", "Salir" and the "&Archivo" and "&Ver"
// menus. It wires the fields and commands to the core and to the scene
// window; all arithmetic lives in the core. A file dropped on either window
// is opened.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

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
    void fit_command();             // "&Ajustar al modelo"
    void initial_camera_command();  // "&Cámara inicial"
    void exit_command();            // "Salir", "&Salir"

    // Opens the scene file at `path`, given as the bytes the system names it
    // by, as "&Abrir..." does with the file chosen in its dialog.
    void open_file(const std::string& path);
    // Opens `path` as open_file() does once the first redraw command after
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

    void build_controls();
    void run_redraw(Origin origin);
    void run_scheduled_redraw();
    void schedule_redraw();
    void projection_toggled(int id, bool checked);
    void draw_scene();
    void add_stages_entry();
    void show_last_redraw_in_stages();
    void show_fitted(const FieldTexts& texts);
    void report(const QString& message, Origin origin, const Diagnosis& diagnosis = {});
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
    bool redraw_scheduled_ = false;
    bool outer_size_fitted_ = false;
    // The last message shown, kept so that repaints do not report it again
    // while no field has changed.
    std::optional<QString> last_report_;
    bool fields_changed_since_report_ = false;
};

}  // namespace mirador::ui
