// SPDX-License-Identifier: MIT
// Every text of the viewer, in one place: what the error boxes say about a
// failure, the warnings' and the details' lines, and the texts of "Etapas"
// (edge fates, planes, step captions, picture labels, the legend, status
// lines, table headers, captions of its controls, dialog titles and
// filters). Spanish for the faces; English where the renderer writes the
// same thing (the stage pictures' labels and legend). UTF-8, no Qt: the
// desktop and the page show these texts as they are, and write none of
// their own.
//
// File names and the messages of the program's own fixed texts (an
// arithmetic fault, a field that is not a number, a scene file that cannot
// be read) stand as given.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/language.h"
#include "exercise/exercise.h"
#include "view_settings/view_params.h"
#include "viewing/clipper.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador::app {

// ---- What the viewer says about a failure ----

// The main line of the error box for `failure`, without its full stop.
[[nodiscard]] std::string box_message(const std::exception& failure);

// The failure named in a few Spanish words for the texts of "Etapas": "una
// división por cero", "un texto que no es un número".
[[nodiscard]] std::string failure_in_words(const std::exception& failure);

// The fault that ended a trace, in those words; a failure that is not an
// arithmetic fault by its message.
[[nodiscard]] std::string fault_in_words(const TracedFault& fault);

// The system's error `number` in Spanish, for the errors a file can meet;
// others as "error del sistema N".
[[nodiscard]] std::string system_error_text(int number);

// "1 vértice", "2 vértices": `count` and the singular or the plural noun.
[[nodiscard]] std::string counted(long long count, std::string_view singular, std::string_view plural);

// A line of the diagnosis as the details of a box and the status of
// "Etapas" show it: a sentence with its full stop, its first letter in
// capitals, unless it starts with a parameter's name ("u-min") or with the
// file's name `file_name` (as printable() gives it), which stand as given.
[[nodiscard]] std::string detail_line(std::string_view hint, std::string_view file_name = {});

// A warning of a complete drawing as its line: "Aviso: " and the warning,
// with its full stop.
[[nodiscard]] std::string warning_line(std::string_view warning);

// ---- "Etapas": the tables ----

// What the clipper did with an edge, and the planes: "dentro", "recortada",
// "rechazada", "omitida"; "ninguno", "izquierdo x=-w", ...
[[nodiscard]] std::string_view fate_label(EdgeFate fate);
[[nodiscard]] std::string_view boundary_label(Boundary boundary);
// The edge table's "Resultado": the fate, and for a rejected edge the plane
// that rejected it ("rechazada (izquierdo x=-w)").
[[nodiscard]] std::string edge_result(const EdgeOutcome& outcome);
// A clipping parameter and the plane that moved that end, if one did.
[[nodiscard]] std::string clip_end(std::string number, Boundary by);

// The headers of the three tables; the vertex table's coordinates set
// apart by semicolons where the decimal separator is a comma.
[[nodiscard]] std::array<std::string, 5> matrix_headers();
[[nodiscard]] std::array<std::string, 4> vertex_headers(std::string_view decimal_separator);
[[nodiscard]] std::array<std::string, 6> edge_headers();
// The tabs of the pane, in order: matrices, vertices, edges.
[[nodiscard]] std::array<std::string, 3> table_titles();
// The matrix table's row of the fault: its first cell.
[[nodiscard]] std::string fault_row_label();
// The viewport matrix's last row: how X', Y', W' give the pixel, its row
// counted down from the top of a picture `height` high.
struct PixelRowTexts {
    std::string name;    // "píxel"
    std::string column;  // "x = X'/W'"
    std::string row;     // "fila = 400 − Y'/W'"
};
[[nodiscard]] PixelRowTexts pixel_row(std::int32_t height);

// ---- "Etapas": the step view ----

// "Paso 3 de 8: " and what the step shows: the factor it applies and what
// the volume has become; `step` empty for the device picture.
[[nodiscard]] std::string step_caption(int position, int count, std::optional<StageStep> step,
                                       Projection projection);
// The factor's text of the world step, which has none.
[[nodiscard]] std::string no_factor_yet();
// What the device picture's factor adds on its first row.
[[nodiscard]] std::string device_pixel_formula(std::int32_t height);
// The note over the device picture.
[[nodiscard]] std::string device_note();

// A label of a step picture: Spanish as the viewer shows it ("ojo (PRP)",
// "ventana"), English as the renderer writes it ("PRP (eye)", "window");
// at Canonical "F: z = 0" and "B: z = -1".
[[nodiscard]] std::string_view picture_label(LabelKind kind, StageStep step, Projection projection,
                                             Language language = Language::Spanish);

// The legend of the stage pictures: each kind's name, in the order of the
// kinds: Spanish ("modelo", "recortado") for the faces, English ("model
// (kept by clipping)", "clipped away") for the renderer's pictures.
[[nodiscard]] std::string_view legend_name(SegmentKind kind, Language language = Language::Spanish);
[[nodiscard]] StageLegend stage_legend(Language language);

// ---- "Etapas": the status and the pictures' notes ----

[[nodiscard]] std::string complete_status(std::size_t vertices, std::size_t edges);
// `step`: the fault's step as step_label names it, or empty.
[[nodiscard]] std::string stopped_status(std::string_view in_words, std::string_view message, std::string_view step);
[[nodiscard]] std::string stopped_before_drawing_status(std::string_view in_words, std::string_view message);
// What the pictures show when the last redraw drew nothing.
[[nodiscard]] std::string nothing_to_show();
// Why a step picture is not drawn, from failure_in_words.
[[nodiscard]] std::string cannot_draw_stage(std::string_view in_words);

// ---- "Etapas": its window, controls and dialogs ----

struct StagesControlTexts {
    std::string window_title;   // "Etapas"
    std::string world_title;    // over the world picture
    std::string step_label;     // the slider's, with its mnemonic as "&"
    std::string step_name;      // the slider's accessible name
    std::string exact;          // the check box, with its mnemonic
    std::string exact_help;
    std::string save_stage;     // the buttons, with their mnemonics
    std::string save_trace;
    std::string usage;          // how the pictures are turned
    std::string pane;           // what the tables' pane holds
    std::string play;           // "Reproducir", and while it plays
    std::string stop;
    std::string play_help;
    std::string reduced_motion;  // the check box, with its mnemonic
    std::string reduced_motion_help;
    std::string copy_latex;     // the factor's and the matrices' menu
    std::string copy_csv;
    std::string presentation;   // "Ver > Modo presentación", with its mnemonic
};
[[nodiscard]] const StagesControlTexts& stages_controls();

// The menus added after the window's own, with their mnemonics.
struct CameraMenuTexts {
    std::string presets;  // "Ver > Proyecciones clásicas"
    std::string edit;     // "Editar"
    std::string undo;
    std::string redo;
};
[[nodiscard]] const CameraMenuTexts& camera_menus();

// A dialog that asks for a file to save: its title, the name it proposes
// and its filters, the first the default ("Imagen PNG (*.png)" with "png").
struct SaveDialogTexts {
    std::string title;
    std::string name;
    std::array<std::pair<std::string, std::string>, 2> filters;  // (text, suffix)
};
enum class SaveDialog { Picture, Stage, Trace };
[[nodiscard]] const SaveDialogTexts& save_dialog(SaveDialog dialog);

// The box that asks for the side of a saved stage picture.
struct StageSideTexts {
    std::string title;
    std::string label;
};
[[nodiscard]] const StageSideTexts& stage_side_dialog();

// The dialogs of "Abrir cámara..." and "Guardar cámara...".
struct CameraDialogTexts {
    std::string open_title;
    std::string save_title;
    std::array<std::string, 2> filters;  // camera files, then every file
    std::string suffix;
};
[[nodiscard]] const CameraDialogTexts& camera_dialogs();

// ---- Opening a file ----

// The progress dialog of a long load: "Abriendo casa.scene..." for the
// file's name as messages print it, and its button.
[[nodiscard]] std::string opening_file(std::string_view name);
// The warning of a drawing of a model without vertices (an empty scene file).
[[nodiscard]] std::string empty_model_warning();
[[nodiscard]] std::string cancel_caption();

// ---- The viewer's command line ----

struct CommandLineTexts {
    std::string description;  // with the exit status
    std::string help;         // what -h does
    std::string version;      // what -v does
    std::string file_name;    // the operand's name, and what it is
    std::string file;
    std::string try_help;     // the line after an error, with its newline
    std::string no_display;   // when no display takes the windows, with its newline
};
[[nodiscard]] const CommandLineTexts& command_line();
// The error of a second operand.
[[nodiscard]] std::string extra_operand(std::string_view operand);

// ---- Exercises: "Archivo > Abrir ejercicio..." and its panel ----

struct ExerciseTexts {
    std::string open_menu;        // "Archivo > Abrir ejercicio...", with its mnemonic
    std::string open_title;       // the file dialog's title
    std::array<std::string, 2> open_filters;  // exercise files, then every file
    std::string window_title;     // the panel: "Ejercicio"
    std::string check;            // "Comprobar", with its mnemonic
    std::string save;             // "Guardar respuestas...", with its mnemonic
    std::string save_title;       // the save dialog's title
    std::array<std::string, 2> save_filters;  // answer files, then every file
    std::string save_suffix;      // "answers"
    std::string student_title;    // the dialog that asks for the student's identifier
    std::string student_label;
    std::string answer_name;      // the answer fields' accessible name
    std::string target_title;     // over the picture a "find the camera" question asks for
    std::string target_note;      // why the fields do not hold the exercise's camera
    std::string hidden;           // a cell of "Etapas" that would answer a question
    std::string words;            // the words the answers accept, a line
};
[[nodiscard]] const ExerciseTexts& exercise_texts();

// "Pregunta 3 (2 puntos)"; the points in `decimal_separator`.
[[nodiscard]] std::string question_heading(int number, double points, std::string_view decimal_separator);
// "Alumno: ana".
[[nodiscard]] std::string student_line(std::string_view student);
// "Imagen de 400 × 400 píxeles": the picture the pixels are counted on.
[[nodiscard]] std::string picture_size_line(int width, int height);
// What a question's answer is made of ("4 números: x y z w").
[[nodiscard]] std::string answer_form(const exercise::Question& question);
// A mark: "Bien: 2 de 2 puntos", "Mal: 0 de 2 puntos. La matriz R es
// correcta; el error está en T(-PRP).", "Sin respuesta: 0 de 1 punto.".
[[nodiscard]] std::string mark_text(bool right, bool answered, double points, double of, std::string_view why,
                                    std::string_view decimal_separator);
// "Total: 7 de 10 puntos".
[[nodiscard]] std::string total_text(double points, double of, std::string_view decimal_separator);
// The factor of "Etapas" for a matrix an open question asks for.
[[nodiscard]] std::string hidden_factor(std::string_view name);
// Why the answers were not saved: the answer to question `number` does not read.
[[nodiscard]] std::string unreadable_answer(int number, std::string_view why);

// The Spanish words an answer may hold and the word of the answer files
// each stands for ("recortada" for "clipped"); the files' own words stand
// for themselves. Nothing for a word of neither.
[[nodiscard]] std::optional<std::string_view> answer_word(std::string_view spanish);

}  // namespace mirador::app
