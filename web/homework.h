// SPDX-License-Identifier: MIT
// "Archivo > Abrir ejercicio..." in the page: the files the user chose
// (the exercise, and the scene file beside it when it names one), the
// student's identifier, the panel "Ejercicio", "Comprobar" and "Guardar
// respuestas...", all through the application layer (app/homework.h) on the
// page's one viewer. Every text comes from the layer; each call answers
// what the page is to show.
#pragma once

#include <emscripten/val.h>

#include <functional>
#include <string>

#include "app/viewer.h"

namespace mirador::web {

// Runs `run` on the page's viewer after taking the fields' texts (joined by
// line feeds), and answers what it showed, as every command of the binding
// does (binding.cpp).
emscripten::val viewer_command(const std::string& texts, const std::function<void(app::Viewer&)>& run);

// The texts of the exercise's controls: {menu, openTitle, window, check,
// save, saveTitle, studentTitle, studentLabel, answerName, targetTitle,
// targetNote, words, maxFileSize (the bytes of a file that are worth
// reading: one more than an exercise's files may have)}.
emscripten::val exercise_texts();

// "Abrir ejercicio...": `files` is the array of files the user chose,
// [{name, bytes (a Uint8Array, or null for one that could not be read)}];
// the exercise is the first whose name ends in ".exercise" (else the
// first), the others stand beside it for the scene file it names. Answers
// what the viewer showed and `exercise`: {kind: "student"} when the
// student's identifier is to be asked (giveStudent or cancelExercise
// follow), {kind: "ready", panel} once it is open (the panel as
// exercise_panel), or {kind: "failed"} with the error in the answer's box;
// an exercise open before stays open then.
emscripten::val open_exercise_command(const std::string& texts, const emscripten::val& files);
emscripten::val give_student_command(const std::string& texts, const std::string& identifier);
void cancel_exercise();

// The open exercise's panel: {title, statement [lines], student, size (the
// picture's size the pixels are counted on), words,
// questions [{number, heading, text, form, answer}], target (null, or the
// picture to find the camera of: {width, height, rgba})}; null when none
// is open.
emscripten::val exercise_panel();

// The answer to question `number` (from 1) as the student typed it.
void set_answer(int number, const std::string& text);

// "Comprobar": {marks [{right, text}], total}.
emscripten::val check_answers_command();

// "Guardar respuestas...": {ok, name, text}, or the box of why it cannot be
// saved ({ok: false, message, ...}).
emscripten::val save_answers_command();

}  // namespace mirador::web
