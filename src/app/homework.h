// SPDX-License-Identifier: MIT
// The student's side of an exercise, without a face: opening it (the
// student's identifier, the scene file beside it), its questions for the
// panel, the answers as typed, "Comprobar", "Guardar respuestas..." and what
// "Etapas" hides while it is open. Both faces hold one Homework and pass it
// to these calls; they show what the calls hand back.
//
// Opening, as a face runs it:
//   HomeworkStep s = open_exercise(hw, viewer, name, bytes);
//   while s.kind is AskStudent or ReadScene:
//       AskStudent: s = give_student(hw, viewer, identifier)  (or cancel_opening)
//       ReadScene:  s = give_scene(hw, viewer, bytes of s.scene_path)
//   Ready: the exercise is open; Failed: s.error in a box, the exercise
//   open before (if any) stays.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/stages_view.h"
#include "app/viewer.h"
#include "exercise/exercise.h"
#include "exercise/key.h"
#include "model/wire_model.h"

namespace mirador::app {

// The picture a "find the camera" question asks for, on its own size.
struct TargetPicture {
    int width = 0;
    int height = 0;
    std::vector<exercise::DrawnSegment> segments;
    // Draws the segments onto `surface` (a picture `height` high).
    void draw(Surface& surface) const;
};

// A question as the panel shows it.
struct HomeworkQuestion {
    int number = 0;
    std::string heading;  // "Pregunta 3 (2 puntos)"
    std::string text;     // the prompt
    std::string form;     // what the answer is made of
};

// "Comprobar": a mark a question.
struct HomeworkMark {
    int question = 0;
    bool right = false;
    std::string text;  // "Bien: 2 de 2 puntos", "Mal: 0 de 2 puntos. La matriz R es correcta; ..."
};
struct HomeworkCheck {
    std::vector<HomeworkMark> marks;  // in question order
    std::string total;                // "Total: 7 de 10 puntos"
    double points = 0;
    double of = 0;
};

// Where opening an exercise stands.
struct HomeworkStep {
    enum class Kind { AskStudent, ReadScene, Ready, Failed } kind = Kind::Failed;
    std::string scene_path;  // ReadScene: the file to read, as named beside the exercise
    std::string error;       // Failed: the box's text ("casa.exercise, línea 3: ...")
};

// The state. Its members are the layer's; a face reads them only through
// the calls below.
struct Homework {
    explicit Homework(std::string decimal_separator = ".") : separator(std::move(decimal_separator)) {}

    struct Open {
        std::string file;                 // the exercise's name as given
        exercise::Exercise variant;       // the student's, camera resolved
        WireModel model;
        exercise::Key key;
        std::vector<std::string> answers;  // as typed, by question
    };
    struct Pending {
        std::string file;
        exercise::Exercise exercise;      // as read (a variant, or one to make)
        std::optional<std::string> student;
        std::optional<WireModel> model;
    };

    std::string separator;
    std::optional<Open> open;
    std::optional<Pending> pending;
};

// ---- Opening ----

// The exercise file `name` (a path, or a bare name in the page) holds
// `bytes`. Files beyond exercise::kMaxExerciseFileSize are refused.
[[nodiscard]] HomeworkStep open_exercise(Homework& homework, Viewer& viewer, std::string name, std::string_view bytes);
[[nodiscard]] HomeworkStep give_student(Homework& homework, Viewer& viewer, std::string_view identifier);
[[nodiscard]] HomeworkStep give_scene(Homework& homework, Viewer& viewer, std::string_view bytes);
// The face could not read the scene file: `error` is its message, shown as
// the step's error. cancel_opening: the identifier's dialog was cancelled.
[[nodiscard]] HomeworkStep scene_unreadable(Homework& homework, std::string error);
void cancel_opening(Homework& homework);

[[nodiscard]] bool exercise_open(const Homework& homework);
void close_exercise(Homework& homework);

// ---- The panel ----

[[nodiscard]] std::string exercise_title(const Homework& homework);
[[nodiscard]] std::vector<std::string> exercise_statement(const Homework& homework);  // its lines
[[nodiscard]] std::string exercise_student(const Homework& homework);  // "Alumno: ana"
// The picture's size the pixels are counted on: "Imagen de 400 × 400 píxeles".
[[nodiscard]] std::string exercise_picture_size(const Homework& homework);
[[nodiscard]] std::vector<HomeworkQuestion> exercise_questions(const Homework& homework);
// The picture to find the camera of, for an exercise that asks for one: the
// fields then hold the camera fitted to the model, not the exercise's.
[[nodiscard]] std::optional<TargetPicture> target_picture(const Homework& homework);

// The student typed `text` as the answer to question `number` (from 1),
// with the locale's decimal separator and Spanish words.
void set_answer(Homework& homework, int number, std::string text);
[[nodiscard]] std::string answer(const Homework& homework, int number);

// "Comprobar": each question right or wrong, its points, and for a wrong
// number where it departs from the computation.
[[nodiscard]] HomeworkCheck check_answers(const Homework& homework);

// "Guardar respuestas...": the answer file's bytes (student, the exercise's
// digest, the answers given), or the error that keeps them from being
// saved (an answer that does not read).
struct AnswerBytes {
    std::string bytes;
    std::string error;
};
[[nodiscard]] AnswerBytes answer_bytes(const Homework& homework);
// The name the save dialog proposes: "ana.answers".
[[nodiscard]] std::string answer_file_name(const Homework& homework);
// Writes answer_bytes as `path` through the face; the error, if any, for a box.
[[nodiscard]] std::string save_answers(const Homework& homework, Face& face, const std::string& path);

// ---- "Etapas" ----

// What "Etapas" hides while the exercise is open (StagesView::set_mask);
// nothing when none is.
[[nodiscard]] StageMask stage_mask(const Homework& homework);
[[nodiscard]] StageMask stage_mask_of(const exercise::Exercise& exercise);

// ---- For the faces and their tests ----

// An answer as typed, in the answer files' form: the locale's decimal
// separator as ".", Spanish words as the files' words, control characters
// as blanks.
[[nodiscard]] std::string answer_file_form(std::string_view typed, std::string_view decimal_separator);

}  // namespace mirador::app
