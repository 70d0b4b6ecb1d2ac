// SPDX-License-Identifier: MIT
// "Etapas" in the page: the stage pictures of the last redraw, its step by
// step view and the moves between its steps, the tables of its trace, and
// the stage and trace files it saves. Each gives its answer to JavaScript,
// a failure as the error box's texts.
#pragma once

#include <emscripten/val.h>

#include <string>

namespace mirador::web {

// "Etapas": the last redraw again, onto no picture, with its trace: the two
// stage pictures (world with its azimuth and elevation, normalized), the
// matrices, vertices and edges in the number form `exact` asks for, and
// the fault that ended it. The trace is kept for the step view. `parts`
// says which of the world picture (1), the normalized one (2) and the
// tables (4) to make, the others left out (out of the page's view).
emscripten::val stages(double world_azimuth, double world_elevation, double world_zoom, double normalized_azimuth,
                       double normalized_elevation, double normalized_zoom, bool exact, int parts = 7);

// The step view of "Etapas" over the last trace: `wanted` names the step
// to show (a StageStep, kStageStepCount for the device picture, -1 for the
// first showing), seen from azimuth, elevation and zoom on a picture
// `side` x `side` (held to 240..4096). Returns {nothing}
// when the last redraw drew nothing, else {steps (the slider's StageStep
// numbers, the device picture after them), position, caption, factor,
// picture}.
emscripten::val step_view(int wanted, double azimuth, double elevation, double zoom, bool exact, int side);

// Moving between steps, as the layer runs it (app/stages_view): the slider
// moved to `position` at `now` (milliseconds); "Reproducir" at `now`
// (again: stop); `reduced` is the page's prefers-reduced-motion. Each
// returns what stage_tick does.
emscripten::val stage_move_to(int position, double now, bool reduced);
emscripten::val stage_play(double now, bool reduced);
// The motion at `now`: {position, step (a StageStep number,
// kStageStepCount for the device picture), moving, playing, picture (the
// frame to draw, as step_view's, or null when the step itself shows)}.
emscripten::val stage_tick(double now, double azimuth, double elevation, double zoom, int side);

// Where the labels of a step picture go: `boxes` holds each label's point
// and size (x, y, width, height, ...), the answer each box's top left
// corner (x, y, ...), as place_label_boxes puts them in the picture.
emscripten::val label_boxes(const emscripten::val& boxes);

// The legend of the stage pictures: each kind's Spanish name and colour
// ("#rrggbb"), in the order of the kinds.
emscripten::val legend();

// "Guardar etapa...": the step picture as a handout at `side` x `side`
// (0: as shown), with its Spanish labels and legend: {ok, svg} for `svg`,
// else {ok, stage: {rgba, width, height, labelTexts, labelNumbers, legend,
// fontSize, ...}}
// for the page to write the texts in their boxes and save as PNG; the
// device picture as the scene's SVG or {ok, picture} for the PNG writer.
emscripten::val save_stage_command(bool svg, int side);

// "Guardar traza...": the last trace as JSON for `json`, else as text, as
// the renderer's --format json and --format trace write it.
emscripten::val save_trace_command(bool json);

// The texts of "Etapas" that the page's script puts in place: how the
// pictures are turned, the exact numbers' help, the tables' heading, and
// the save dialogs' {title, name, types [[suffix,
// text], ...]} for "stage" and "trace".
emscripten::val stages_texts();

// "Ver > Modo presentación" on or off: the step view's labels at least
// `label_size` pixels high (the mode's text) and its lines 3 pixels wide, as
// the desktop's presentation draws them; off, the pictures' own.
void set_stage_presentation(bool on, int label_size);

// The factor's matrix of the step shown, as "Copiar como LaTeX" (`latex`)
// or "Copiar como CSV (tabulado)" puts it on the clipboard, in the numbers
// shown (rounded or exact); empty where the step has no factor.
std::string copied_factor(bool latex);

// A picture's observer turned or zoomed as the user asks, as the desktop
// does it: `how` is "drag" (by dx = a, dy = b pixels), "wheel" (a notches,
// > 0 zooms in) or a key ("ArrowLeft", "ArrowRight", "ArrowUp",
// "ArrowDown", "+", "-"). Returns {azimuth, elevation, zoom}, or null for
// another key.
emscripten::val observer_moved(double azimuth, double elevation, double zoom, const std::string& how, double a,
                               double b);

}  // namespace mirador::web
