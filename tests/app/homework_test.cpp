// SPDX-License-Identifier: MIT
// The student's side of an exercise, through a face with no windows: opening
// it, the answers as a Spanish desktop types them, "Comprobar", the saved
// answer file and what "Etapas" hides.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/homework.h"
#include "app/texts.h"
#include "exercise/answer_file.h"
#include "exercise/exercise_file.h"
#include "exercise/grading.h"
#include "exercise/variant.h"
#include "geometry/number_chars.h"
#include "layer_face.h"

namespace mirador {
namespace {

using namespace mirador::exercise;
using app::HomeworkStep;
using testing::LayerViewer;

// Walks an exercise through its steps on a LayerViewer: open_exercise may ask for a student,
// give_student may ask for a scene file, and give_scene ends the opening. Each call returns a
// HomeworkStep whose kind says what the caller has to supply next, so the tests check the kind
// before they go on. The homework holds the open exercise with its variant, key and typed answers,
// while the viewer holds the camera and model. Later tests compare the marks, the saved bytes and
// the hidden cells with results computed straight from the exercise library.
std::string example(const std::string& name) { return std::string(MIRADOR_EXAMPLES_DIR) + "/" + name; }

// A viewer (with `separator`) and its homework, the exercise `name` open for
// `student`.
struct Open {
    LayerViewer run;
    app::Homework homework;
    // The same separator goes to the viewer and to the homework, so the fields and the answers
    // agree on the decimal character. The checks are EXPECT because googletest's ASSERT macros
    // return from the function, which a constructor does not allow.
    explicit Open(const std::string& name, const std::string& student = "ana", const std::string& separator = ".")
        : run(separator), homework(separator)
    {
        const std::string path = example(name);
        HomeworkStep step = app::open_exercise(homework, run.viewer, path, read_exercise_bytes(path));
        EXPECT_EQ(step.kind, HomeworkStep::Kind::AskStudent) << step.error;
        step = app::give_student(homework, run.viewer, student);
        EXPECT_EQ(step.kind, HomeworkStep::Kind::Ready) << step.error;
    }
    // This and key() refer into homework.open, so they need an exercise open and must not be kept
    // once another replaces it.
    const Exercise& variant() const { return homework.open->variant; }
    const Key& key() const { return homework.open->key; }
    // The key's answer to `question` as a Spanish desktop writes it.
    std::string typed_key(int question, const std::string& separator) const
    {
        // Questions count from 1 and the key's list from 0. The key is written with ".", and each
        // one becomes the first character of `separator`: with ",", "0.5" is typed as "0,5".
        std::string text = items_text(key().expected.at(static_cast<std::size_t>(question - 1)));
        for (char& c : text) {
            if (c == '.') c = separator[0];
        }
        return text;
    }
};

TEST(Homework, TheExercisesCameraAndModelBecomeTheStudentsThroughTheViewer)
{
    Open open("house-normalizing.exercise", "ana", ",");
    // Making the variant again from the same file and student has to give an equal exercise;
    // grading relies on this, since the teacher's side rebuilds the variant from the student's
    // name.
    const Exercise variant = make_variant(read_exercise_file(example("house-normalizing.exercise")), "ana", "x");
    EXPECT_EQ(open.variant(), variant);
    // The fields show the variant's camera with the locale's separator, and
    // its drawing is a step the user can undo.
    EXPECT_EQ(open.run.face.shown_texts, field_texts_of(variant.camera, ","));
    EXPECT_EQ(open.run.viewer.field_texts(), field_texts_of(variant.camera, ","));
    EXPECT_TRUE(open.run.viewer.can_undo());
    EXPECT_TRUE(open.run.face.boxes.empty());
    EXPECT_EQ(app::exercise_title(open.homework), "Transformación de normalización de la casa en perspectiva");
    EXPECT_EQ(app::exercise_student(open.homework), "Alumno: ana");
    EXPECT_EQ(app::exercise_picture_size(open.homework), "Imagen de 400 × 400 píxeles");
    const std::vector<app::HomeworkQuestion> questions = app::exercise_questions(open.homework);
    ASSERT_EQ(questions.size(), 9u);
    EXPECT_EQ(questions[5].heading, "Pregunta 6 (2 puntos)");
    EXPECT_EQ(questions[6].heading, "Pregunta 7 (1 punto)");
    EXPECT_EQ(questions[5].form, "16 números, fila a fila");
    // The camera is given in the fields here, so there is no target picture; the last test has the
    // opposite case.
    EXPECT_FALSE(app::target_picture(open.homework));

    // A parallel camera comes with its projection.
    app::Homework parallel;
    // A second homework shares the viewer. LayerFace starts with the perspective projection shown,
    // so finding the parallel one below proves that the exercise set it.
    HomeworkStep step = app::open_exercise(parallel, open.run.viewer, "p.exercise",
                                           "title=t\nmodel=house\nprojection=parallel\n[question]\nkind=matrix\nmatrix=shear\n");
    ASSERT_EQ(step.kind, HomeworkStep::Kind::AskStudent) << step.error;
    step = app::give_student(parallel, open.run.viewer, "ana");
    ASSERT_EQ(step.kind, HomeworkStep::Kind::Ready) << step.error;
    EXPECT_EQ(open.run.face.shown_projection, Projection::Parallel);
    EXPECT_EQ(open.run.viewer.projection(), Projection::Parallel);
}

TEST(Homework, AVariantNamesItsStudentAndASceneFileIsAskedFor)
{
    // A variant made for "luis" opens without asking; its answers are his
    // and carry the digest of the exercise it was made from.
    const Exercise exercise = read_exercise_file(example("house-normalizing.exercise"));
    // The variant goes back to text because open_exercise takes a file's bytes, not an Exercise.
    const std::string variant = exercise_text(make_variant(exercise, "luis", "x"));
    LayerViewer run;
    app::Homework homework;
    HomeworkStep step = app::open_exercise(homework, run.viewer, "luis.exercise", variant);
    ASSERT_EQ(step.kind, HomeworkStep::Kind::Ready) << step.error;
    const AnswerFile saved = parse_answer_file(app::answer_bytes(homework).bytes, "luis.answers");
    EXPECT_EQ(saved.student, "luis");
    EXPECT_EQ(saved.exercise, exercise_digest(exercise));
    EXPECT_EQ(app::answer_file_name(homework), "luis.answers");

    // A model from a scene file: the face reads the file beside the exercise.
    const std::string cube = "title=Cubo\nmodel=cube.scene\n[question]\nkind=vertex\nvertex=8\nstage=pixel\n";
    // Opening over the finished homework replaces luis's exercise. The path need not exist, as the
    // bytes come with it; its folder serves to place the model, so "cube.scene" is asked for as
    // "/deberes/cube.scene".
    step = app::open_exercise(homework, run.viewer, "/deberes/cubo.exercise", cube);
    ASSERT_EQ(step.kind, HomeworkStep::Kind::AskStudent);
    step = app::give_student(homework, run.viewer, "eva");
    ASSERT_EQ(step.kind, HomeworkStep::Kind::ReadScene);
    EXPECT_EQ(step.scene_path, "/deberes/cube.scene");
    // The homework never opens the path it asked for: the caller reads the file, here from the
    // examples folder, and hands over the bytes.
    step = app::give_scene(homework, run.viewer, read_exercise_bytes(example("cube.scene")));
    ASSERT_EQ(step.kind, HomeworkStep::Kind::Ready) << step.error;
    EXPECT_EQ(run.viewer.state().model.vertex_count, 8);
    EXPECT_EQ(app::exercise_title(homework), "Cubo");
}

TEST(Homework, BadFilesAreClearBoxesAndTheOpenExerciseStays)
{
    const std::string head = "title=t\nmodel=house\n";
    struct Case {
        const char* name;
        std::string exercise;
        std::string student;  // empty: none asked
        // Which fields are filled tells where a case must fail: neither, in open_exercise; a
        // student alone, in give_student; a scene too, in give_scene.
        std::string scene;    // for a model from a scene file
        std::string error;
    };
    const Case cases[] = {
        {"an unknown kind", head + "[question]\nkind=picture\n", "", "",
         "bad.exercise, línea 4: 'picture' no es una clase de pregunta: use vertex, matrix, edge, camera."},
        {"no title", "model=house\n", "", "", "bad.exercise, línea 1: el ejercicio no tiene título."},
        {"a vertex the house has not", head + "[question]\nkind=vertex\nvertex=99\nstage=pixel\n", "ana", "",
         "bad.exercise, línea 3: el modelo no tiene vértice 99 (tiene 10)."},
        {"an empty identifier", head + "[question]\nkind=matrix\nmatrix=shear\n", "  ", "", "bad.exercise: el identificador del alumno está vacío."},
        {"a scene file that does not read", "title=t\nmodel=m.scene\n[question]\nkind=matrix\nmatrix=shear\n", "ana", "2\n1 2 3\nx\n",
         "m.scene, línea 3: "},
        {"more than 1 MiB", head + std::string(kMaxExerciseFileSize, '#'), "", "",
         "bad.exercise: pasa de 1 MiB, y ningún archivo de un ejercicio es tan grande."},
    };
    for (const Case& c : cases) {
        // Each case starts from a freshly opened exercise, so one failure can't hide what another
        // left behind.
        Open open("edge-clipping.exercise");
        const FieldTexts before = open.run.viewer.field_texts();
        HomeworkStep step = app::open_exercise(open.homework, open.run.viewer, "bad.exercise", c.exercise);
        if (!c.student.empty()) {
            ASSERT_EQ(step.kind, HomeworkStep::Kind::AskStudent) << c.name << ": " << step.error;
            step = app::give_student(open.homework, open.run.viewer, c.student);
        }
        if (!c.scene.empty()) {
            ASSERT_EQ(step.kind, HomeworkStep::Kind::ReadScene) << c.name;
            step = app::give_scene(open.homework, open.run.viewer, c.scene);
        }
        ASSERT_EQ(step.kind, HomeworkStep::Kind::Failed) << c.name;
        // Just the start is compared, because the scene case gives the file and line and leaves
        // the rest of the message to the reader of scene files.
        EXPECT_EQ(step.error.substr(0, c.error.size()), c.error) << c.name << ": " << step.error;
        // Nothing changed: the exercise open before is still open, its
        // camera in the fields.
        EXPECT_EQ(app::exercise_title(open.homework), "Recorte de una arista contra el volumen canónico") << c.name;
        EXPECT_EQ(open.run.viewer.field_texts(), before) << c.name;
        // A failed opening must also drop the exercise that was waiting for a student or a scene,
        // or a later step could go on with it.
        EXPECT_FALSE(open.homework.pending) << c.name;
    }
}

TEST(Homework, TypedAnswersWithADecimalCommaAndSpanishWords)
{
    Open open("edge-clipping.exercise", "ana", ",");
    // The same student gets the same key, so this second copy supplies the answers written with
    // "." for the comma homework to read.
    const Open plain("edge-clipping.exercise", "ana", ".");
    // Every question answered with the key as a Spanish desktop types it.
    const std::string outcome = items_text(open.key().expected[1]);
    ASSERT_EQ(outcome, "clipped");
    const std::string boundaries = items_text(open.key().expected[4]);
    ASSERT_EQ(boundaries, "right none");
    struct Case {
        int question;
        std::string typed;
        bool right;
    };
    const std::string vertex = open.typed_key(1, ",");
    const std::string t_enter = open.typed_key(3, ",");
    // Case, extra blanks, parentheses and semicolons make no difference, but the order of the
    // words does: "ninguno derecho" is wrong. An answer that is empty or does not read, such as
    // "1,5x", is marked as not right instead of stopping the check.
    const Case cases[] = {
        {1, vertex, true},
        {1, "(" + vertex.substr(0, vertex.find(' ')) + "; " + vertex.substr(vertex.find(' ') + 1) + ")", true},
        {1, plain.typed_key(1, "."), true},  // "." reads in every locale
        {2, "recortada", true},
        {2, "Recortada", true},
        {2, "clipped", true},
        {2, "rechazada", false},
        {3, t_enter, true},
        {3, "0,6", false},
        {5, "derecho ninguno", true},
        {5, " DERECHO  ninguno", true},
        {5, "ninguno derecho", false},
        {6, open.typed_key(6, ","), true},
        {6, "ninguno", false},
        {6, "", false},
        {3, "1,5x", false},
    };
    for (const Case& c : cases) {
        // All six answers are set right again before the case's own goes in last, so a wrong
        // answer from the case before can't leak into this one and only c.question can be wrong.
        for (int q = 1; q <= 6; ++q) app::set_answer(open.homework, q, open.typed_key(q, ","));
        app::set_answer(open.homework, 2, "recortada");
        app::set_answer(open.homework, 5, "derecho ninguno");
        app::set_answer(open.homework, c.question, c.typed);
        const app::HomeworkCheck check = app::check_answers(open.homework);
        ASSERT_EQ(check.marks.size(), 6u);
        const app::HomeworkMark& mark = check.marks[static_cast<std::size_t>(c.question - 1)];
        EXPECT_EQ(mark.right, c.right) << c.question << " '" << c.typed << "': " << mark.text;
        const double of = open.variant().questions[static_cast<std::size_t>(c.question - 1)].points;
        // The exercise is worth 9 points and a wrong answer loses all of its question's points: a
        // wrong question 3, worth 2, leaves 7.
        EXPECT_EQ(check.points, 9 - (c.right ? 0 : of)) << c.question << " '" << c.typed << "'";
        for (const app::HomeworkMark& m : check.marks) {
            EXPECT_TRUE(m.right || m.question == c.question) << c.typed << ": " << m.question << " " << m.text;
        }
    }
    // The other four answers are still right from the last round of the loop. Questions 6 and 3
    // lose 2 points each, so 5 of 9 remain, and the texts tell a missing answer from a wrong one.
    app::set_answer(open.homework, 6, "");
    app::set_answer(open.homework, 3, "0,5");
    const app::HomeworkCheck check = app::check_answers(open.homework);
    EXPECT_EQ(check.marks[5].text, "Sin respuesta: 0 de 2 puntos");
    EXPECT_EQ(check.marks[0].text, "Bien: 1 de 1 punto");
    EXPECT_EQ(check.marks[2].text, "Mal: 0 de 2 puntos. La matriz Mpp es correcta; el error está en el recorte.");
    EXPECT_EQ(check.total, "Total: 5 de 9 puntos");
}

TEST(Homework, TheSavedAnswersGradeAsComprobarMarks)
{
    // A Spanish desktop's answers, some right, some wrong, one left out:
    // the saved file graded by the teacher's grade() gives the same marks.
    Open open("house-normalizing.exercise", "ana", ",");
    // Everything starts right; three answers are then replaced. Question 6 loses its 2 points and
    // questions 9 and 4 lose 2 between them, which leaves 7 of 11.
    for (int q = 1; q <= 9; ++q) app::set_answer(open.homework, q, open.typed_key(q, ","));
    // N as S SH T(-PRP): it departs at Mpp.
    std::string s_sh_t1;
    // find() gives a pointer, used here without a check, so the trace has to contain this step.
    const Matrix4& m = *open.key().computation.trace.find(MatrixStep::ScaleT2ShearT1);
    for (int r = 0; r < 4; ++r) {
        // The entries are joined row by row with one blank between them, the order in which a
        // matrix question takes its 16 numbers.
        for (std::size_t c = 0; c < 4; ++c) s_sh_t1 += (s_sh_t1.empty() ? "" : " ") + shortest_chars(m[r][c]);
    }
    for (char& c : s_sh_t1) c = c == '.' ? ',' : c;
    app::set_answer(open.homework, 6, s_sh_t1);
    app::set_answer(open.homework, 9, "1 2");
    app::set_answer(open.homework, 4, "");
    const app::HomeworkCheck check = app::check_answers(open.homework);
    // The typed matrix equals the product as it stands before Mpp is applied, so the mark can name
    // S as the last correct step.
    EXPECT_EQ(check.marks[5].text, "Mal: 0 de 2 puntos. La matriz S es correcta; el error está en Mpp.");

    const std::string path = "/home/ana/ana.answers";
    // An empty result means that the answers were saved. LayerFace keeps the bytes in `written`
    // under the path, so nothing reaches the disk.
    EXPECT_EQ(app::save_answers(open.homework, open.run.face, path), "");
    const std::string& bytes = open.run.face.written.at(path);
    // The file uses "." whatever the student's separator, so it reads the same on a machine with
    // another locale.
    EXPECT_EQ(bytes.find(','), std::string::npos) << bytes;
    const Exercise exercise = read_exercise_file(example("house-normalizing.exercise"));
    const AnswerFile answers = parse_answer_file(bytes, path);
    check_answers_fit(answers, exercise, path);
    // The teacher's side starts from the original exercise and the name in the answer file, and
    // never touches the student's homework object. Equal marks below therefore show that the file
    // alone carries enough to grade.
    const Exercise variant = make_variant(exercise, answers.student, path);
    const WireModel model = load_exercise_model(exercise, example("house-normalizing.exercise"));
    const std::vector<Mark> marks = grade(variant, model, compute_key(variant, model, "x"), answers);
    ASSERT_EQ(marks.size(), check.marks.size());
    double points = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].right, check.marks[i].right) << i + 1;
        // An empty `given` marks a question left out, which needs its own text. The teacher's
        // marks are put into words with the student's "," so that the two texts can match exactly.
        EXPECT_EQ(app::mark_text(marks[i].right, !marks[i].given.empty(), marks[i].points, marks[i].of,
                                 marks[i].message, ","),
                  check.marks[i].text)
            << i + 1;
        points += marks[i].points;
    }
    EXPECT_EQ(points, check.points);
    EXPECT_EQ(check.total, "Total: 7 de 11 puntos");
}

TEST(Homework, AnAnswerThatDoesNotReadIsNotSaved)
{
    Open open("edge-clipping.exercise", "ana", ",");
    app::set_answer(open.homework, 3, "0,5");
    app::set_answer(open.homework, 4, "1,5x");
    // One unreadable answer refuses the whole save: answer 3 reads well, yet nothing is written.
    // The message quotes the answer as typed, comma included.
    EXPECT_EQ(app::save_answers(open.homework, open.run.face, "a.answers"),
              "No se han guardado las respuestas: la de la pregunta 4 no se lee ('1,5x' no es un número válido).");
    EXPECT_TRUE(open.run.face.written.empty());
    // A line end typed into an answer never makes a line of the file.
    app::set_answer(open.homework, 4, "1\nanswer.1=2");
    // The line end becomes a blank, so the answer is "1 answer.1=2", which fails to read as
    // numbers instead of adding an answer to question 1.
    EXPECT_NE(app::answer_bytes(open.homework).error, "");
    app::set_answer(open.homework, 4, "1\n2");
    const std::string bytes = app::answer_bytes(open.homework).bytes;
    const AnswerFile saved = parse_answer_file(bytes, "a.answers");
    // Only questions 3 and 4 have been answered; the others get no entry in the file.
    EXPECT_EQ(saved.answers.size(), 2u) << bytes;
    EXPECT_EQ(saved.answers.at(4).text, "1 2") << bytes;
}

TEST(Homework, AnswerFileForm)
{
    // Each word is converted on its own: in "1,5x 2,5" the second becomes "2.5" while the first,
    // which is no number either way, stays. Known Spanish words turn into the file's English ones,
    // whatever their case, and unknown ones such as "ningún" pass unchanged.
    const struct {
        const char* typed;
        const char* separator;
        const char* form;
    } cases[] = {
        {"1,5 -2,25e3", ",", "1.5 -2.25e3"},
        {"1.5", ",", "1.5"},
        {"1,5", ".", "1,5"},  // left for the reader to refuse
        {"1,5x 2,5", ",", "1,5x 2.5"},  // as typed, for the message that quotes it
        {"(1,5; 2; 3)", ",", "1.5 2 3"},
        {"  Dentro\t", ",", "inside"},
        {"izquierdo trasero", ".", "left back"},
        {"Perspectiva", ".", "perspective"},
        {"ningún", ",", "ningún"},
        {"a\rb\nc", ".", "a b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::answer_file_form(c.typed, c.separator), c.form) << c.typed;
    }
}

TEST(Homework, EtapasHidesWhatWouldAnswerTheQuestions)
{
    Open open("edge-clipping.exercise");
    const Trace& trace = open.key().computation.trace;
    const app::StageMask mask = app::stage_mask(open.homework);
    const app::TableNumbers numbers;
    // Rows count from 0 while vertices and edges count from 1, so vertex 2 is row 1 and edge 7 is
    // row 6. The mask goes to table_cell itself, which writes the hidden text in place of the
    // value.
    const auto cell = [&](app::StageTable table, int row, int column) {
        return app::table_cell(table, trace, row, column, numbers, 400, &mask);
    };
    const std::string hidden = app::exercise_texts().hidden;
    // Vertex 2's normalized coordinates, not its others, nor vertex 1's.
    EXPECT_EQ(cell(app::StageTable::Vertices, 1, 3), hidden);
    EXPECT_NE(cell(app::StageTable::Vertices, 1, 2), hidden);
    EXPECT_NE(cell(app::StageTable::Vertices, 0, 3), hidden);
    // Edge 7's result, clipping and pixels; its number and vertices stay, as
    // does every other edge.
    for (int column = 0; column < 6; ++column) {
        // Two truth values are compared: the cell must be hidden exactly when its column is 2 or
        // more.
        EXPECT_EQ(cell(app::StageTable::Edges, 6, column) == hidden, column >= 2) << column;
        EXPECT_NE(cell(app::StageTable::Edges, 5, column), hidden) << column;
    }
    // No matrix is asked: every one shows.
    for (int row = 0; row < app::table_rows(app::StageTable::Matrices, trace); ++row) {
        for (int column = 0; column < 5; ++column) EXPECT_NE(cell(app::StageTable::Matrices, row, column), hidden);
    }

    // An entry asked is that entry; a whole matrix asked is each of its
    // entries, and its factor in the step view, which has no copy then.
    Open house("house-normalizing.exercise");
    const app::StageMask house_mask = app::stage_mask(house.homework);
    const Trace& house_trace = house.key().computation.trace;
    // -1 stands for a step that was not found; the ASSERT_GE checks stop the test before it could
    // become a negative table row.
    int total = -1, rotation = -1, viewport = -1;
    for (std::size_t i = 0; i < house_trace.matrices.size(); ++i) {
        const MatrixStep step = house_trace.matrices[i].step;
        if (step == MatrixStep::Total) total = static_cast<int>(i);
        if (step == MatrixStep::Rotation) rotation = static_cast<int>(i);
        if (step == MatrixStep::Viewport) viewport = static_cast<int>(i);
    }
    ASSERT_GE(total, 0);
    ASSERT_GE(rotation, 0);
    ASSERT_GE(viewport, 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            const auto hides = [&](int matrix) {
                // Each matrix fills four table rows, so row r of the matrix at position m is table
                // row 4 * m + r: position 2 with r = 3 is row 11. Column 0 is the label and
                // columns 1 to 4 are the entries.
                return app::cell_hidden(house_mask, app::StageTable::Matrices, house_trace, 4 * matrix + r, c);
            };
            // One entry of the total is asked, third row and fourth column: r counts from 0 and c
            // from 1.
            EXPECT_EQ(hides(total), r == 2 && c == 4) << r << c;
            EXPECT_TRUE(hides(rotation)) << r << c;
            EXPECT_FALSE(hides(viewport)) << r << c;
        }
        EXPECT_FALSE(app::cell_hidden(house_mask, app::StageTable::Matrices, house_trace, 4 * rotation + r, 0));
    }
    // Vertex 7's pixel: the pixel ends of the edges that meet there.
    for (std::size_t row = 0; row < house_trace.edges.size(); ++row) {
        const EdgeOutcome& o = house_trace.edges[row].outcome;
        // Column 5 holds the pixels of both ends, so an edge's cell is hidden as soon as either
        // end is vertex 7.
        EXPECT_EQ(app::cell_hidden(house_mask, app::StageTable::Edges, house_trace, static_cast<int>(row), 5),
                  o.from == 7 || o.to == 7)
            << row;
    }

    app::StagesView view;
    view.set_mask(house_mask);
    view.show(house.run.viewer.last_redraw());
    bool seen = false;
    for (int position = 0; position < view.position_count(); ++position) {
        view.set_position(position);
        const std::optional<StageStep> step = view.step();
        // Positions with no step, or whose step has no matrix, are passed over; the tests run from
        // left to right, so the optionals are read only when set.
        if (!step || !stage_step_row(*step).matrix || *stage_step_row(*step).matrix != MatrixStep::Rotation) continue;
        seen = true;
        EXPECT_EQ(view.factor(), app::hidden_factor(stage_step_row(*step).factor()));
        EXPECT_FALSE(view.factor_matrix());
    }
    // Without this check the loop would pass even if no position showed the rotation.
    EXPECT_TRUE(seen);
    // While the mask hides something the trace can't be saved; an empty mask allows it again.
    EXPECT_FALSE(view.trace_savable());
    view.set_mask({});
    EXPECT_TRUE(view.trace_savable());
}

TEST(Homework, FindTheCameraShowsTheTargetPictureNotTheCamera)
{
    Open open("oblique-parallel.exercise", "ana", ",");
    // The fields hold the camera fitted to the house, never the variant's.
    EXPECT_NE(open.run.viewer.field_texts(), field_texts_of(open.variant().camera, ","));
    // The expected fields are worked out apart from the homework: a start-up state, given the same
    // 400 × 400 viewport that LayerFace reports, loads the exercise's model and returns its camera
    // texts.
    ViewerState fitted;
    initialize_viewer_state(fitted);
    fitted.params.viewport = {0, 400, 0, 400};
    EXPECT_EQ(open.run.viewer.field_texts(), *open_loaded_scene(fitted, open.homework.open->model, ","));
    const std::optional<app::TargetPicture> target = app::target_picture(open.homework);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->width, 400);
    EXPECT_EQ(target->segments, open.key().computation.picture);
    // Two empty pictures would also be equal, so the target must have segments for the check above
    // to mean anything.
    EXPECT_FALSE(target->segments.empty());

    // Another camera that draws the same picture passes: VPN twice as long.
    std::vector<Item> camera = open.key().expected[5];
    // Items 3 to 5 are the VPN. Doubling all three keeps its direction, so the numbers differ from
    // the key's while the picture does not; the answer is judged by what it draws.
    for (int i = 3; i < 6; ++i) camera[static_cast<std::size_t>(i)].number *= 2;
    camera.back().word = "paralela";
    std::string typed = items_text(camera);
    for (char& c : typed) c = c == '.' ? ',' : c;
    app::set_answer(open.homework, 6, typed);
    EXPECT_TRUE(app::check_answers(open.homework).marks[5].right) << typed;
    // Cutting at the last blank swaps the projection word alone, so the same numbers with
    // "perspectiva" must fail.
    app::set_answer(open.homework, 6, typed.substr(0, typed.rfind(' ')) + " perspectiva");
    EXPECT_FALSE(app::check_answers(open.homework).marks[5].right);
}

}  // namespace
}  // namespace mirador
