// SPDX-License-Identifier: MIT
#include "app/homework.h"

#include <new>
#include <utility>

#include "app/texts.h"
#include "core/failure.h"
#include "core/open_scene.h"
#include "exercise/answer_file.h"
#include "exercise/exercise_file.h"
#include "exercise/grading.h"
#include "exercise/variant.h"
#include "model/scene_reader.h"
#include "view_settings/camera_file.h"

namespace mirador::app {

namespace {

using namespace mirador::exercise;

// Carries an exercise from its file to checked and saved answers, over the one Homework passed to
// each call. Opening gathers its parts in homework.pending: open_exercise, give_student and
// give_scene each supply something and hand over to advance, which asks for what still lacks or
// builds an Open. homework.open is replaced only after the viewer has taken the scene, so a failed
// opening leaves the exercise before it in place. Answers stay as typed in open.answers, and
// answer_file_of puts them in the file's form for grading and for saving alike.
HomeworkStep failed(std::string error)
{
    HomeworkStep step;
    step.kind = HomeworkStep::Kind::Failed;
    step.error = std::move(error);
    return step;
}

HomeworkStep failed(const ExerciseError& e) { return failed(detail_line(e.spanish(), e.file())); }

// One camera question is enough: start_in_viewer then keeps the exercise's camera out of the
// fields, and target_picture has something to show.
bool asks_camera(const Exercise& exercise)
{
    for (const Question& q : exercise.questions) {
        if (q.kind == QuestionKind::Camera) return true;
    }
    return false;
}

// The scene file an exercise names, beside the exercise file.
std::string scene_path_of(const Exercise& exercise, std::string_view exercise_file)
{
    // A model name starting with "/" stands as it is. Any other goes after the exercise file's
    // directory: "casa.scene" named in "tareas/uno.exercise" gives "tareas/casa.scene". A bare
    // exercise name has no "/", and the model's name then stays unchanged.
    std::string path = exercise.model;
    if (!path.empty() && path.front() != '/') {
        const std::size_t slash = exercise_file.rfind('/');
        if (slash != std::string_view::npos) path = std::string(exercise_file.substr(0, slash + 1)) + path;
    }
    return path;
}

// The fields, the model and the camera become the student's, through the
// viewer's own commands (so that undo and "Etapas" follow): the model comes
// fitted as a scene does, then the exercise's camera as a camera file does,
// unless the exercise asks for that camera.
void start_in_viewer(Viewer& viewer, const Homework::Open& open, const std::string& separator)
{
    // The fit is worked out on a state of its own and reaches the viewer only through
    // scene_loaded, so a fit that throws leaves before the viewer has been handed anything.
    ViewerState state = viewer.state();
    const std::optional<FieldTexts> fitted = open_loaded_scene(state, open.model, separator);
    SceneLoad load;
    load.loaded = std::move(state);
    load.texts = fitted;
    viewer.scene_loaded(open.file, std::move(load));
    if (asks_camera(open.variant)) return;
    const std::string camera = camera_file_text(open.variant.camera);
    viewer.open_camera_bytes(open.file, camera, camera.size());
}

// Needs homework.pending to be set, which its three callers see to. The student is asked for
// before the scene; both of those returns leave pending in place, so that the next give_ call
// resumes here. A variant on the built-in house asks for neither and goes straight on to Ready or
// Failed.
HomeworkStep advance(Homework& homework, Viewer& viewer)
{
    // Refers into the optional: dead after each homework.pending.reset() below.
    Homework::Pending& pending = *homework.pending;
    if (!pending.student) return {HomeworkStep::Kind::AskStudent, {}, {}};
    if (!pending.model) {
        if (pending.exercise.model != kBuiltInHouse) {
            return {HomeworkStep::Kind::ReadScene, scene_path_of(pending.exercise, pending.file), {}};
        }
        WireModel house;
        load_house_model(house);
        pending.model = std::move(house);
    }
    Homework::Open open;
    try {
        // Copied, not moved, because make_variant and compute_key still take the name from
        // pending.
        open.file = pending.file;
        open.variant = pending.exercise.is_variant() ? pending.exercise
                                                     : make_variant(pending.exercise, *pending.student, pending.file);
        // The key is computed from open.variant and open.model, so both must be in place before
        // compute_key runs.
        open.model = std::move(*pending.model);
        open.key = compute_key(open.variant, open.model, pending.file);
    } catch (const ExerciseError& e) {
        // ExerciseError has its own handler so that the file it names reaches the message; the two
        // below have only a box message to give.
        homework.pending.reset();
        return failed(e);
    } catch (const Failure& e) {
        homework.pending.reset();
        return failed(detail_line(box_message(e)));
    } catch (const std::bad_alloc& e) {
        homework.pending.reset();
        return failed(detail_line(box_message(e)));
    }
    // One empty text a question, so that question n has its answer at n - 1. The range tests of
    // set_answer and answer rest on this size.
    open.answers.assign(open.variant.questions.size(), std::string());
    // `open` now owns all that is needed. Dropping pending before the viewer starts means that
    // neither outcome below leaves an opening under way.
    homework.pending.reset();
    try {
        start_in_viewer(viewer, open, homework.separator);
    } catch (const Failure& e) {
        // The fit overflows: the model cannot be framed.
        return failed(detail_line(box_message(e)));
    } catch (const std::bad_alloc& e) {
        return failed(detail_line(box_message(e)));
    }
    // Kept for last: a failure in start_in_viewer has returned by now, with the exercise open
    // before untouched.
    homework.open = std::move(open);
    return {HomeworkStep::Kind::Ready, {}, {}};
}

// Changes ASCII letters only; the bytes of an accented letter in UTF-8 pass as they are. The
// result serves to look a word up, and the typed token keeps its own case.
std::string lowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Answers are keyed by question number, from 1, and blank ones are left out: with the second of
// three questions unanswered, the keys are 1 and 3.
AnswerFile answer_file_of(const Homework::Open& open, const std::string& separator)
{
    AnswerFile file;
    file.student = open.variant.student;
    file.exercise = open.variant.digest;
    for (std::size_t i = 0; i < open.answers.size(); ++i) {
        std::string form = answer_file_form(open.answers[i], separator);
        // The form is tested, not the typed text, so an answer of nothing but blanks or
        // parentheses also counts as not given.
        if (!form.empty()) file.answers[static_cast<int>(i) + 1] = {std::move(form), 0};
    }
    return file;
}

}  // namespace

void TargetPicture::draw(Surface& surface) const
{
    // Each segment names its edge and moves to its own start, so no line joins it to the segment
    // before.
    for (const exercise::DrawnSegment& s : segments) {
        surface.begin_edge(s.edge);
        surface.move_to(s.from);
        surface.line_to(s.to);
    }
}

HomeworkStep open_exercise(Homework& homework, Viewer& viewer, std::string name, std::string_view bytes)
{
    // An opening under way is given up even if the new file then fails to read; the open exercise
    // is not touched.
    homework.pending.reset();
    if (bytes.size() > kMaxExerciseFileSize) {
        return failed(ExerciseError(name, 0, {"it is larger than 1 MiB, which no file of an exercise is",
                                              "pasa de 1 MiB, y ningún archivo de un ejercicio es tan grande"}));
    }
    Homework::Pending pending;
    try {
        pending.exercise = parse_exercise(bytes, name);
    } catch (const ExerciseError& e) {
        return failed(e);
    }
    // Moved only now, since parse_exercise and the errors above still need the name.
    pending.file = std::move(name);
    // A variant names its student already, so advance will not ask for one.
    if (pending.exercise.is_variant()) pending.student = pending.exercise.student;
    homework.pending = std::move(pending);
    return advance(homework, viewer);
}

HomeworkStep give_student(Homework& homework, Viewer& viewer, std::string_view identifier)
{
    // With no opening under way, after a cancel for instance, the step is Failed with an empty
    // error.
    if (!homework.pending) return failed(std::string());
    // An empty identifier counts as given: advance tests only whether there is a value.
    homework.pending->student = std::string(identifier);
    return advance(homework, viewer);
}

HomeworkStep give_scene(Homework& homework, Viewer& viewer, std::string_view bytes)
{
    if (!homework.pending) return failed(std::string());
    // Worked out first as a string of its own, because the handlers below reset pending before
    // they use it.
    const std::string path = scene_path_of(homework.pending->exercise, homework.pending->file);
    WireModel model;
    try {
        load_scene_text(bytes, model);
    } catch (const SceneFileError& e) {
        // A scene that does not read ends the whole opening; the exercise has to be opened again.
        // The error points to the scene's path and line, not to the exercise's.
        homework.pending.reset();
        return failed(ExerciseError(path, static_cast<std::size_t>(e.position().line), {e.what(), box_message(e)}));
    } catch (const SceneNumberOverflow& e) {
        homework.pending.reset();
        return failed(ExerciseError(path, static_cast<std::size_t>(e.position().line),
                                    {"a coordinate is beyond the range of numbers",
                                     "una coordenada está fuera del rango de los números"}));
    }
    homework.pending->model = std::move(model);
    return advance(homework, viewer);
}

HomeworkStep scene_unreadable(Homework& homework, std::string error)
{
    homework.pending.reset();
    return failed(std::move(error));
}

void cancel_opening(Homework& homework) { homework.pending.reset(); }

bool exercise_open(const Homework& homework) { return homework.open.has_value(); }

// Drops an opening under way too, so that a late give_student or give_scene cannot bring an
// exercise back.
void close_exercise(Homework& homework)
{
    homework.open.reset();
    homework.pending.reset();
}

std::string exercise_title(const Homework& homework) { return homework.open ? homework.open->variant.title : ""; }

std::vector<std::string> exercise_statement(const Homework& homework)
{
    return homework.open ? homework.open->variant.statement : std::vector<std::string>();
}

std::string exercise_student(const Homework& homework)
{
    return homework.open ? student_line(homework.open->variant.student) : "";
}

std::string exercise_picture_size(const Homework& homework)
{
    return homework.open ? picture_size_line(homework.open->variant.width, homework.open->variant.height) : "";
}

std::vector<HomeworkQuestion> exercise_questions(const Homework& homework)
{
    std::vector<HomeworkQuestion> questions;
    if (!homework.open) return questions;
    for (const Question& q : homework.open->variant.questions) {
        questions.push_back({q.number, question_heading(q.number, q.points, homework.separator), q.text, answer_form(q)});
    }
    return questions;
}

std::optional<TargetPicture> target_picture(const Homework& homework)
{
    if (!homework.open || !asks_camera(homework.open->variant)) return std::nullopt;
    const Homework::Open& open = *homework.open;
    // The segments are copied from the key computed at opening; nothing is drawn or computed again
    // here.
    return TargetPicture{open.variant.width, open.variant.height, open.key.computation.picture};
}

void set_answer(Homework& homework, int number, std::string text)
{
    // Numbers outside the questions are ignored. The test for less than 1 must come before the
    // subtraction below, where 0 would turn into a huge index.
    if (!homework.open || number < 1 || number > static_cast<int>(homework.open->answers.size())) return;
    homework.open->answers[static_cast<std::size_t>(number - 1)] = std::move(text);
}

std::string answer(const Homework& homework, int number)
{
    // An empty text stands alike for no exercise, a number out of range and a question not
    // answered yet.
    if (!homework.open || number < 1 || number > static_cast<int>(homework.open->answers.size())) return {};
    return homework.open->answers[static_cast<std::size_t>(number - 1)];
}

HomeworkCheck check_answers(const Homework& homework)
{
    HomeworkCheck check;
    if (!homework.open) return check;
    const Homework::Open& open = *homework.open;
    std::vector<Mark> marks;
    try {
        // Graded from the same form that answer_bytes saves, so both work on the same texts.
        marks = grade(open.variant, open.model, open.key, answer_file_of(open, homework.separator));
    } catch (const Failure& e) {
        // The marks are filled only after grade returns, so on a failure the list is empty, the
        // points are 0 and the total's line carries the message.
        check.total = detail_line(box_message(e));
        return check;
    } catch (const std::bad_alloc& e) {
        check.total = detail_line(box_message(e));
        return check;
    }
    for (const Mark& m : marks) {
        check.points += m.points;
        check.of += m.of;
        check.marks.push_back(
            {m.question, m.right, mark_text(m.right, !m.given.empty(), m.points, m.of, m.message, homework.separator)});
    }
    check.total = total_text(check.points, check.of, homework.separator);
    return check;
}

AnswerBytes answer_bytes(const Homework& homework)
{
    AnswerBytes out;
    if (!homework.open) return out;
    const AnswerFile file = answer_file_of(*homework.open, homework.separator);
    for (const auto& [number, given] : file.answers) {
        // Read only to see whether it throws; the items are discarded. The first answer that does
        // not read ends the call with an error and no bytes. Blank answers are not in the file, so
        // an unfinished exercise can be saved.
        try {
            (void)answer_items(given.text);
        } catch (const ReasonFailure& e) {
            out.error = unreadable_answer(number, e.spanish());
            return out;
        }
    }
    out.bytes = answer_file_text(file);
    return out;
}

std::string answer_file_name(const Homework& homework)
{
    if (!homework.open) return {};
    // The identifier as a file name: what a file name cannot hold as "_".
    std::string name;
    // Replaced one for one: "a/b:c" becomes "a_b_c".
    for (const char c : homework.open->variant.student) name += (c == '/' || c == '\\' || c == ':') ? '_' : c;
    // An empty identifier becomes "_" and ".ana" becomes "_.ana", so that the name never starts
    // with a dot.
    if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
    return name + "." + exercise_texts().save_suffix;
}

std::string save_answers(const Homework& homework, Face& face, const std::string& path)
{
    const AnswerBytes bytes = answer_bytes(homework);
    // With nothing open there is neither an error nor any bytes; the second test then stops an
    // empty file from being written.
    if (!bytes.error.empty()) return detail_line(bytes.error);
    if (!homework.open) return {};
    try {
        face.write_file(path, bytes.bytes);
    } catch (const Failure& e) {
        return detail_line(box_message(e));
    } catch (const std::bad_alloc& e) {
        return detail_line(box_message(e));
    }
    return {};
}

StageMask stage_mask(const Homework& homework)
{
    return homework.open ? stage_mask_of(homework.open->variant) : StageMask{};
}

StageMask stage_mask_of(const Exercise& exercise)
{
    // The columns of the tables (stages_view.h): a vertex's view reference
    // coordinates (2) and normalized ones (3); an edge's result (2), its
    // clipping ends (3, 4) and its pixels (5).
    StageMask mask;
    // Cells are listed question by question without removing repeats: two questions on the same
    // cell list it twice.
    for (const Question& q : exercise.questions) {
        switch (q.kind) {
        case QuestionKind::Matrix: mask.matrices.push_back({q.matrix, q.row, q.column}); break;
        case QuestionKind::Vertex:
            switch (q.stage) {
            case VertexStage::ViewReference: mask.vertices.push_back({q.vertex, 2}); break;
            case VertexStage::Normalized:
            // Both stages fall in column 3, so a question on either hides the same cell. A pixel
            // question lists its vertex alone, without a column.
            case VertexStage::Divided: mask.vertices.push_back({q.vertex, 3}); break;
            case VertexStage::Pixel: mask.pixel_vertices.push_back(q.vertex); break;
            }
            break;
        case QuestionKind::Edge:
            switch (q.ask) {
            case EdgeAsk::Outcome: mask.edges.push_back({q.edge, 2}); break;
            case EdgeAsk::TEnter: mask.edges.push_back({q.edge, 3}); break;
            case EdgeAsk::TLeave: mask.edges.push_back({q.edge, 4}); break;
            case EdgeAsk::Boundaries:
                // A rejected edge's plane stands in its result.
                mask.edges.push_back({q.edge, 2});
                mask.edges.push_back({q.edge, 3});
                mask.edges.push_back({q.edge, 4});
                break;
            case EdgeAsk::Pixels: mask.edges.push_back({q.edge, 5}); break;
            }
            break;
        case QuestionKind::Camera: break;  // the fields do not hold it
        }
    }
    return mask;
}

// Splits the text into items, turns each into the file's form and joins them with single blanks.
// With "," as separator, "(1,5; 2)" splits into "1,5" and "2" and comes out as "1.5 2".
std::string answer_file_form(std::string_view typed, std::string_view decimal_separator)
{
    std::string out;
    std::size_t i = 0;
    // Blanks, line ends and the marks "Etapas" writes around numbers
    // ("(1,5; 2)") part the items.
    const auto parts = [](char c) {
        // The cast matters where char is signed: bytes of accented letters would be negative
        // there, fall below 0x20 and cut words in two.
        return static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == 0x7f || c == '(' || c == ')' || c == ';';
    };
    while (i < typed.size()) {
        if (parts(typed[i])) {
            ++i;
            continue;
        }
        // The character at i is no parting mark, so the token holds at least one character and the
        // outer loop moves on.
        std::size_t end = i;
        while (end < typed.size() && !parts(typed[end])) ++end;
        std::string token(typed.substr(i, end - i));
        i = end;
        // Words are looked up before the separator is replaced, so a known word is never altered
        // by it.
        if (const std::optional<std::string_view> word = answer_word(lowercase(token))) {
            token = std::string(*word);
        } else if (!decimal_separator.empty() && decimal_separator != ".") {
            // The separator may be longer than one byte, so it is matched and skipped whole. It
            // must not be empty, which the condition above ensures: an empty one would match
            // everywhere without advancing, and the loop would not end.
            std::string number;
            for (std::size_t at = 0; at < token.size();) {
                if (std::string_view(token).substr(at).starts_with(decimal_separator)) {
                    number += '.';
                    at += decimal_separator.size();
                } else {
                    // A "." typed under another separator is copied as it is, so "1,5" and "1.5"
                    // both give "1.5".
                    number += token[at++];
                }
            }
            // What does not read either way is left as typed, so that the
            // message that it does not read quotes the student's own text.
            try {
                (void)answer_items(number);
                token = std::move(number);
            } catch (const Failure&) {
            }
        }
        if (!out.empty()) out += ' ';
        out += token;
    }
    return out;
}

}  // namespace mirador::app
