// SPDX-License-Identifier: MIT
// The real boxes: Qt's file dialog ("OpenDialog1": every file listed, no
// filter, any name accepted, the last name offered again), the save dialog
// ("SaveDialog1": PNG or SVG, the format's suffix added to a name without a
// dot, but a device, a FIFO or a link to one taken as typed) and a critical
// message box titled with the application's title and one OK button, never
// wider than the screen, the details as its informative text.
#pragma once

#include <optional>

#include <QPointer>
#include <QString>

class QFontMetrics;

#include "ui/user_dialogs.h"

class QFileDialog;

namespace mirador::ui {

inline const QString kApplicationTitle = QStringLiteral("Mirador 3D");

// `text` with every word (a run without blanks) wider than `max_width` in
// `metrics` shortened in its middle to that width, so that a box can wrap
// it at its blanks; the text itself when nothing needs shortening.
QString shortened_to_width(const QString& text, const QFontMetrics& metrics, int max_width);

// The file that the name typed in the save dialog, `typed` (relative to the
// dialog's `folder`), names when it exists and is neither a regular file nor
// a folder, such as /dev/null, a FIFO or a link to a device: it is written as
// named, without the default suffix; nothing otherwise.
std::optional<QString> existing_special_file(const QString& folder, const QString& typed);

class QtUserDialogs : public UserDialogs {
public:
    QtUserDialogs() = default;
    ~QtUserDialogs() override;
    QtUserDialogs(const QtUserDialogs&) = delete;
    QtUserDialogs& operator=(const QtUserDialogs&) = delete;

    std::optional<QString> choose_file_to_open(QWidget* parent) override;
    std::optional<QString> choose_file_to_save(QWidget* parent) override;
    std::optional<QString> choose_stage_file_to_save(QWidget* parent, StageFile kind) override;
    // "LadoEtapaDialogo": the side in pixels, 16 to 4096.
    std::optional<int> choose_stage_side(QWidget* parent, int proposed) override;
    // "AbrirCamaraDialog1" and "GuardarCamaraDialog1": camera files first
    // (*.camera), every file on request; a saved name gets ".camera" when it
    // has no extension.
    std::optional<QString> choose_camera_to_open(QWidget* parent) override;
    std::optional<QString> choose_camera_to_save(QWidget* parent) override;
    // "AbrirEjercicioDialog1", "AlumnoDialogo" and "GuardarRespuestasDialog1":
    // exercise files first (*.exercise), answer files (*.answers), every
    // file on request; a saved name gets ".answers" when it has no extension.
    std::optional<QString> choose_exercise_to_open(QWidget* parent) override;
    std::optional<QString> ask_student(QWidget* parent) override;
    std::optional<QString> choose_answers_to_save(QWidget* parent, const QString& proposed) override;
    void show_error(QWidget* parent, const QString& text, const QString& details) override;

private:
    QPointer<QFileDialog> dialog_;
    QPointer<QFileDialog> save_dialog_;
    QPointer<QFileDialog> camera_dialog_;
    QPointer<QFileDialog> camera_save_dialog_;
    QPointer<QFileDialog> exercise_dialog_;
    QPointer<QFileDialog> answers_dialog_;
    QString last_name_;
};

}  // namespace mirador::ui
