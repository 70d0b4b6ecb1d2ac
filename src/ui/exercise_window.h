// SPDX-License-Identifier: MIT
// The window "Ejercicio": the open exercise's title, statement and student,
// the picture a "find the camera" question asks for, each question with its
// answer field and its mark, "Comprobar" and "Guardar respuestas...". It
// shows what app/homework.h says and hands the typed answers to it; the
// control panel opens it and saves the answers.
#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "app/homework.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace mirador::ui {

class ExerciseWindow : public QWidget {
public:
    // `save` runs "Guardar respuestas...".
    ExerciseWindow(app::Homework& homework, std::function<void()> save, QWidget* parent = nullptr);

    // Shows the exercise open in the homework now, its answers empty.
    void show_exercise();
    // "Comprobar": each question's mark and the total.
    void check_command();

    QLineEdit* answer_field(int number) const;
    QLabel* mark_label(int number) const;

private:
    app::Homework& homework_;
    QLabel* title_ = nullptr;
    QLabel* statement_ = nullptr;
    QLabel* student_ = nullptr;
    QLabel* size_ = nullptr;
    QLabel* target_ = nullptr;
    QLabel* target_note_ = nullptr;
    QLabel* total_ = nullptr;
    QWidget* questions_ = nullptr;
    QVBoxLayout* question_rows_ = nullptr;
    std::vector<QLineEdit*> answers_;
    std::vector<QLabel*> marks_;
};

}  // namespace mirador::ui
