// SPDX-License-Identifier: MIT
// The modal boxes the control panel opens: the choice of a file to open, the
// choice of a file to save a picture to, of a camera file to open or save,
// and the error box. Tests replace them so that no modal loop runs.
#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace mirador::ui {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The chosen file name, or nothing when the user cancels.
    virtual std::optional<QString> choose_file_to_open(QWidget* parent) = 0;
    // The name to save the scene's picture under (PNG or SVG), or nothing
    // when the user cancels.
    virtual std::optional<QString> choose_file_to_save(QWidget* parent) = 0;
    // The name to save a stage picture of "Etapas" under (PNG or SVG), or its
    // trace (JSON, or text for any other name), or nothing when the user
    // cancels. Boxes that offer neither cancel.
    enum class StageFile { Picture, Trace };
    virtual std::optional<QString> choose_stage_file_to_save(QWidget* /*parent*/, StageFile /*kind*/)
    {
        return std::nullopt;
    }
    // The side in pixels of a stage picture to save, `proposed` first, or
    // nothing when the user cancels. A double keeps the proposed side.
    virtual std::optional<int> choose_stage_side(QWidget* /*parent*/, int proposed) { return proposed; }
    // The camera file to open or to save under ("Abrir cámara...", "Guardar
    // cámara..."), or nothing when the user cancels. A double that needs no
    // camera keeps these: they cancel.
    virtual std::optional<QString> choose_camera_to_open(QWidget* /*parent*/) { return std::nullopt; }
    virtual std::optional<QString> choose_camera_to_save(QWidget* /*parent*/) { return std::nullopt; }
    // "Archivo > Abrir ejercicio...": the exercise file to open; the
    // student's identifier an exercise asks for; the answer file to save
    // the answers under, `proposed` first. Nothing when the user cancels; a
    // double that needs none keeps these.
    virtual std::optional<QString> choose_exercise_to_open(QWidget* /*parent*/) { return std::nullopt; }
    virtual std::optional<QString> ask_student(QWidget* /*parent*/) { return std::nullopt; }
    virtual std::optional<QString> choose_answers_to_save(QWidget* /*parent*/, const QString& /*proposed*/)
    {
        return std::nullopt;
    }
    // Shows `text` (the failure's message with its full stop) in the
    // application's error box, with `details` (what the failure means, or
    // nothing) below it, and returns when the user closes it.
    virtual void show_error(QWidget* parent, const QString& text, const QString& details) = 0;
};

}  // namespace mirador::ui
