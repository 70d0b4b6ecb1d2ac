// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exercise/answer_file.h"
#include "exercise/exercise_file.h"
#include "exercise/grading.h"
#include "exercise/key.h"
#include "exercise/ranges.h"
#include "exercise/variant.h"

using namespace mirador;
using namespace mirador::exercise;

namespace {

// Only joins the two parts and opens nothing, so a name with no file behind it is fine here. The
// missing-model test builds its expected message from such a path.
std::string example(const char* name) { return std::string(MIRADOR_EXAMPLES_DIR) + "/" + name; }

// An exercise, one student's variant of it, the model and the key.
struct Setting {
    // As read from the file, with its ranges still open. Full marks are counted from its
    // questions.
    Exercise exercise;
    // The same exercise with each range replaced by the value drawn for the student. Grading and
    // the key use this one.
    Exercise variant;
    WireModel model;
    // Belongs to this variant and this model. Another student's variant needs its own key.
    Key key;
};

// The steps depend on each other: the variant is drawn from the exercise, and the key needs both
// the variant and the model. The bare name goes in as the label for error messages, while the full
// path is needed where a model may be a scene file beside the exercise.
Setting setting(const char* name, const char* student)
{
    Setting s;
    s.exercise = read_exercise_file(example(name));
    s.variant = make_variant(s.exercise, student, name);
    s.model = load_exercise_model(s.exercise, example(name));
    s.key = compute_key(s.variant, s.model, name);
    return s;
}

// Compared with full() by EXPECT_EQ, so exactly and not within a tolerance. Points of the example
// questions have to add and subtract without rounding, as whole numbers or halves do; tenths could
// fail by the last bit.
double total(const std::vector<Mark>& marks)
{
    double sum = 0;
    for (const Mark& m : marks) sum += m.points;
    return sum;
}

double full(const Exercise& exercise)
{
    double sum = 0;
    for (const Question& q : exercise.questions) sum += q.points;
    return sum;
}

// Goes through items_text, the function that also writes the key's items, so equal numbers give
// equal texts and a difference is never one of formatting.
std::string numbers_text(const std::vector<double>& values)
{
    std::vector<Item> items;
    for (const double v : values) items.push_back({true, v, {}});
    return items_text(items);
}

// A fixed camera's exercise with one question of each kind, for the readers.
constexpr const char* kSmall =
    "title=t\n"
    "model=house\n"
    "[question]\n"
    "kind=vertex\n"
    "vertex=1\n"
    "stage=normalized\n";

}  // namespace

// An exercise added here must have at least one range and must draw different cameras for ana and
// luis, or the variant test fails. It also has to give its own key full marks for three students.
const char* const kExamples[] = {"house-normalizing.exercise", "edge-clipping.exercise", "oblique-parallel.exercise",
                                  "find-the-camera.exercise"};

TEST(ExerciseVariant, OneIdentifierOneCameraOthersAnother)
{
    for (const char* name : kExamples) {
        const Exercise exercise = read_exercise_file(example(name));
        // Fatal on purpose: with no ranges, the checks below on drawn values would have nothing to
        // check.
        ASSERT_TRUE(exercise.has_ranges()) << name;
        const Exercise ana = make_variant(exercise, "ana", name);
        // White space around an identifier does not count, so a stray blank or tab typed by a
        // student leads to the same camera.
        EXPECT_EQ(exercise_text(ana), exercise_text(make_variant(exercise, " ana\t", name))) << name;
        EXPECT_FALSE(ana.has_ranges());
        // The variant carries the digest of the exercise it was drawn from, not one of its own.
        // That is how answers written from a variant can be matched to the exercise later.
        EXPECT_EQ(ana.digest, exercise_digest(exercise));
        EXPECT_NE(ana.camera, make_variant(exercise, "luis", name).camera) << name;
        // Every drawn text is one of its range's values.
        for (std::size_t i = 0; i < exercise.ranges.size(); ++i) {
            if (!exercise.ranges[i]) continue;
            bool found = false;
            for (std::uint64_t k = 0; k < range_count(*exercise.ranges[i]); ++k) {
                // Compared as text, not as numbers, so a value drawn as 6.50 would not pass for
                // 6.5.
                found = found || range_value(*exercise.ranges[i], k) == ana.camera.texts[i];
            }
            EXPECT_TRUE(found) << name << " field " << i + 1 << " " << ana.camera.texts[i];
        }
        // The variant reads back to itself.
        EXPECT_EQ(exercise_text(parse_exercise(exercise_text(ana), "variant")), exercise_text(ana)) << name;
    }
    // Of a class of 200, hardly two share a camera: the house's exercise has
    // 5 * 5 * 5 * 5 * 3 = 1875 of them.
    const Exercise exercise = read_exercise_file(example("house-normalizing.exercise"));
    std::vector<CameraFile> cameras;
    int shared = 0;
    for (int i = 0; i < 200; ++i) {
        const CameraFile c = make_variant(exercise, "alumno" + std::to_string(i), "x").camera;
        // Adds one for each earlier student with the same camera, so this counts pairs, not
        // students. 200 students make 200 * 199 / 2 = 19900 pairs, and an even draw over 1875
        // cameras gives about 19900 / 1875 = 10.6 equal ones. The limit of 25 leaves room above
        // that. The identifiers are fixed, so the count is the same on each run.
        for (const CameraFile& other : cameras) shared += other == c;
        cameras.push_back(c);
    }
    EXPECT_LT(shared, 25);
}

TEST(ExerciseVariant, AFixedCameraIsEveryonesAndTheDrawIsPinned)
{
    const Exercise fixed = parse_exercise(kSmall, "small");
    // Without ranges there is nothing to draw, and the identifier has no effect on the camera.
    EXPECT_EQ(make_variant(fixed, "ana", "small").camera, make_variant(fixed, "luis", "small").camera);
    // The draw is a documented function of digest and identifier.
    EXPECT_EQ(student_draw("0000000000000000", "ana"), student_draw("0000000000000000", "ana"));
    // The digest takes part in the draw: the same student gets an unrelated draw in another
    // exercise, even when the digests differ in one digit.
    EXPECT_NE(student_draw("0000000000000000", "ana"), student_draw("0000000000000001", "ana"));
    EXPECT_EQ(fnv1a64(""), 14695981039346656037ull);
    // Compared with a literal, unlike the draws above, which are compared with each other. A
    // change to the hash that stays consistent with itself is still caught here, and it would give
    // students other cameras than before.
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
}

TEST(ExerciseRanges, ValuesOnTheDecimalDigits)
{
    struct Case {
        FieldRange range;
        std::uint64_t count;
        std::uint64_t index;
        const char* value;
    };
    // The count is (max - min) / step + 1, both ends included: 6 .. 10 by 0.5 gives 4 / 0.5 + 1 =
    // 9 values, and index 1 is 6 + 0.5. In binary floating point 0.1 + 2 * 0.1 is
    // 0.30000000000000004, so the expected "0.3" holds only if the steps are counted on decimal
    // digits. Index 2 of -2 .. 2 must come out as a plain "0", and equal ends give one value
    // whatever the step.
    const Case cases[] = {
        {{"6", "10", "0.5"}, 9, 1, "6.5"},
        {{"-2", "2", "1"}, 5, 0, "-2"},
        {{"-2", "2", "1"}, 5, 2, "0"},
        {{"0.1", "0.3", "0.1"}, 3, 2, "0.3"},
        {{"-0.75", "0", "0.25"}, 4, 1, "-0.5"},
        {{"28.28", "28.28", "1"}, 1, 0, "28.28"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(range_count(c.range), c.count) << c.range.min;
        EXPECT_EQ(range_value(c.range, c.index), c.value) << c.range.min;
    }
    // In order: the minimum above the maximum, a step that does not land on the maximum, a step of
    // zero, and a range that is well formed but has 10000001 values, too many to be accepted.
    const FieldRange empty[] = {{"3", "1", "1"}, {"0", "1", "0.3"}, {"0", "1", "0"}, {"0", "10000000", "1"}};
    for (const FieldRange& r : empty) EXPECT_THROW((void)range_count(r), Failure) << r.min << " " << r.max;
}

TEST(ExerciseKey, TheKeyGetsEveryMark)
{
    for (const char* name : kExamples) {
        for (const char* student : {"ana", "luis", "42"}) {
            const Setting s = setting(name, student);
            // The key is written out and read back before it is graded, so full marks also show
            // that the answer file's text loses nothing the grading needs.
            const AnswerFile key = parse_answer_file(answer_file_text(key_answers(s.variant, s.key)), "key");
            // Checked against the exercise, not the variant: both have the same digest.
            EXPECT_NO_THROW(check_answers_fit(key, s.exercise, "key"));
            const std::vector<Mark> marks = grade(s.variant, s.model, s.key, key);
            // The points come from the exercise as read, so this also fails if drawing a variant
            // changes them.
            EXPECT_EQ(total(marks), full(s.exercise)) << name << " " << student;
            for (const Mark& m : marks) EXPECT_TRUE(m.right) << name << " " << m.question << " " << m.message;
        }
    }
}

TEST(ExerciseKey, NumbersAreTheTracesOwn)
{
    const Setting s = setting("house-normalizing.exercise", "ana");
    const Trace& trace = s.key.computation.trace;
    const Matrix4& t1 = *trace.find(MatrixStep::T1);
    // Question 3 is T(-PRP), row by row; question 7 the total's entry (3, 4).
    std::vector<double> rows;
    // Row by row is the order in which a matrix answer lists its 16 entries.
    for (int r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) rows.push_back(t1[r][c]);
    }
    EXPECT_EQ(items_text(s.key.expected[2]), numbers_text(rows));
    // Questions, rows and columns count from 1 in the exercise and from 0 in the code: question 7
    // is expected[6], entry (3, 4) is [2][3]. The comparison is exact, because the key takes the
    // trace's number without rounding it.
    EXPECT_EQ(s.key.expected[6].at(0).number, (*trace.find(MatrixStep::Total))[2][3]);
    // Vertex 7 by the same shift. Question 8 asks for all four homogeneous coordinates, W
    // included.
    const Vec4& v = trace.vertices[6].normalized;
    EXPECT_EQ(items_text(s.key.expected[7]), numbers_text({v.x, v.y, v.z, v.w}));
}

// A student's answers: the key with one answer replaced.
struct Changed {
    // A file name in the examples directory.
    const char* exercise;
    // Counts from 1. It is used as it stands to find the answer, and less 1 to find the mark.
    int question;
    // The replacement, from the setting's trace.
    std::string (*answer)(const Setting&);
    // The first pipeline step the wrong answer fails to include or gets wrong.
    PipelineStep departs;
    const char* message;
};

namespace {

// Row 0 stands for the whole matrix, 16 numbers; 1 to 4 pick one row, so row 2 gives the four
// numbers of m[1].
std::string matrix_text(const Matrix4& m, int row = 0)
{
    std::vector<double> values;
    for (int r = 0; r < 4; ++r) {
        if (row != 0 && r != row - 1) continue;
        for (std::size_t c = 0; c < 4; ++c) values.push_back(m[r][c]);
    }
    return numbers_text(values);
}

// The reference points into the setting's own trace and lasts no longer than the setting. Callers
// that change the matrix take a copy first.
const Matrix4& traced(const Setting& s, MatrixStep step) { return *s.key.computation.trace.find(step); }

}  // namespace

TEST(ExerciseGrading, AChangedNumberLosesItsPointsAndNamesWhereItDeparts)
{
    // Each wrong answer is a plausible slip whose cause is known, so the step and the message can
    // be fixed beforehand. Most are the trace's own value from an earlier stage: the message then
    // names the last matrix that was applied correctly and the one after it.
    const Changed cases[] = {
        // N without Mpp: the product S SH T(-PRP).
        {"house-normalizing.exercise", 6,
         [](const Setting& s) { return matrix_text(traced(s, MatrixStep::ScaleT2ShearT1)); }, PipelineStep::Mpp,
         "la matriz S es correcta; el error está en Mpp"},
        // Vertex 7 only through VO: T(-PRP) is where it stops.
        {"house-normalizing.exercise", 8,
         [](const Setting& s) {
             const Vec4 v = *s.key.computation.trace.vertices[6].view_reference;
             return numbers_text({v.x, v.y, v.z, v.w});
         },
         PipelineStep::T1, "la matriz R es correcta; el error está en T(-PRP)"},
        // T(-PRP) itself with the sign of PRP kept.
        {"house-normalizing.exercise", 3,
         [](const Setting& s) {
             Matrix4 m = traced(s, MatrixStep::T1);
             // The first three entries of the last column hold the translation. Flipping their
             // signs turns T(-PRP) into T(PRP) and leaves the rest alone.
             for (int r = 0; r < 3; ++r) m[r][3] = -m[r][3];
             return matrix_text(m);
         },
         PipelineStep::T1, "el error está en T(-PRP)"},
        // A pixel one off, every matrix right.
        {"house-normalizing.exercise", 9,
         [](const Setting& s) {
             std::vector<Item> items = s.key.expected[8];
             // One pixel off must already be wrong, so this relies on a question tolerance below
             // 1.
             items[0].number += 1;
             return items_text(items);
         },
         PipelineStep::Divide, "la matriz Mpp es correcta; el error está en la división por W"},
        // A t-enter off, the vertex right.
        {"edge-clipping.exercise", 3, [](const Setting&) { return std::string("0.5"); }, PipelineStep::Clip,
         "la matriz Mpp es correcta; el error está en el recorte"},
        // Pixels off where the clip is right.
        {"edge-clipping.exercise", 6, [](const Setting&) { return std::string("400 293 242 351"); },
         PipelineStep::Viewport, "el recorte es correcto; el error está en Viewport"},
        // Vertex 3 in view reference coordinates: the shear left out.
        {"oblique-parallel.exercise", 5,
         [](const Setting& s) {
             // Vertex 3 is index 2. This question takes x, y and z without W, unlike the vertex
             // question of the house exercise.
             const Vec4 v = *s.key.computation.trace.vertices[2].view_reference;
             return numbers_text({v.x, v.y, v.z});
         },
         PipelineStep::Shear, "la matriz R es correcta; el error está en SH"},
        // Row 2 of N as far as SH: T(-CW, -F) and S left out.
        {"oblique-parallel.exercise", 4,
         [](const Setting& s) { return matrix_text(traced(s, MatrixStep::Shear), 2); }, PipelineStep::T2,
         "la matriz SH es correcta; el error está en T(-CW, -F)"},
    };
    for (const Changed& c : cases) {
        // The wrong answer is made from the very setting it is graded against, since its numbers
        // depend on the camera drawn for the student.
        const Setting s = setting(c.exercise, "ana");
        AnswerFile answers = key_answers(s.variant, s.key);
        answers.answers[c.question].text = c.answer(s);
        const std::vector<Mark> marks = grade(s.variant, s.model, s.key, answers);
        const Mark& mark = marks.at(static_cast<std::size_t>(c.question - 1));
        EXPECT_FALSE(mark.right) << c.exercise << " " << c.question;
        // The question loses all its points, with no part credit, and the others lose none.
        EXPECT_EQ(total(marks), full(s.exercise) - s.exercise.questions[static_cast<std::size_t>(c.question - 1)].points)
            << c.exercise << " " << c.question;
        // A wrong answer must not spread: later questions are graded against the key, not against
        // what the student gave before.
        for (const Mark& m : marks) EXPECT_TRUE(m.right || m.question == c.question) << c.exercise << " " << m.question;
        EXPECT_EQ(mark.departs, c.departs) << c.exercise << " " << c.question << ": " << mark.message;
        EXPECT_EQ(mark.message, c.message) << c.exercise << " " << c.question;
    }
}

TEST(ExerciseGrading, TheLongestPartItMatchesCounts)
{
    // Entry (1, 1) of N VO is R's after T(-PRP) and SH too: a translation
    // moves nothing of column 1, and the start-up camera's shx is 0. An
    // answer of R's entry departs at S, not at T(-PRP).
    const Exercise exercise =
        parse_exercise("title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\nentry=1,1\n", "e");
    const Exercise variant = make_variant(exercise, "ana", "e");
    WireModel house;
    load_house_model(house);
    const Key key = compute_key(variant, house, "e");
    AnswerFile answers = key_answers(variant, key);
    // One number, R's entry (1, 1). It fits several partial products at once, and the last of them
    // decides. Stopping at the first match would blame T(-PRP) for an answer that is still right
    // after it.
    answers.answers[1].text = numbers_text({(*key.computation.trace.find(MatrixStep::Rotation))[0][0]});
    const std::vector<Mark> marks = grade(variant, house, key, answers);
    EXPECT_FALSE(marks[0].right);
    EXPECT_EQ(marks[0].departs, PipelineStep::Scale);
    EXPECT_EQ(marks[0].message, "la matriz SH es correcta; el error está en S");
}

TEST(ExerciseGrading, TheDepartureFollowsTheOtherAnswers)
{
    // N VO P wrong with no part of it matching: the first factor answered
    // wrong elsewhere is where it departs, after the last one answered right.
    const Setting s = setting("house-normalizing.exercise", "ana");
    AnswerFile answers = key_answers(s.variant, s.key);
    // Four numbers, so the answer has the right length for question 8, but they fit no stage of
    // the vertex. The answer alone cannot tell where it went wrong.
    answers.answers[8].text = "1 2 3 4";
    // The identity, row by row, as a wrong answer to question 4. This is the other answer from
    // which the departure of question 8 is worked out.
    answers.answers[3].text = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    const std::vector<Mark> marks = grade(s.variant, s.model, s.key, answers);
    EXPECT_EQ(marks[7].departs, PipelineStep::T1);
    EXPECT_EQ(marks[7].message, "la matriz R es correcta; el error está en T(-PRP)");
    // Not answered: wrong, no points, nothing to trace.
    answers.answers.erase(1);
    const std::vector<Mark> unanswered = grade(s.variant, s.model, s.key, answers);
    EXPECT_FALSE(unanswered[0].right);
    EXPECT_EQ(unanswered[0].departs, PipelineStep::None);
    EXPECT_EQ(unanswered[0].message, "sin respuesta");
}

TEST(ExerciseGrading, AnyCameraThatDrawsTheSamePicturePasses)
{
    const Setting s = setting("find-the-camera.exercise", "ana");
    const int question = 1;
    // The items run VRP in 0 to 2, VPN in 3 to 5, VUP in 6 to 8, and the last one is the
    // projection's word. The changes below rely on this order.
    const std::vector<Item> camera = s.key.expected[question - 1];
    struct Case {
        const char* name;
        // Takes the items by value, so each case starts from the right camera and not from the one
        // the case before it left.
        std::vector<Item> (*change)(std::vector<Item>);
        bool right;
    };
    const Case cases[] = {
        {"the same camera", [](std::vector<Item> c) { return c; }, true},
        // VPN and VUP are directions: twice or four times as long, the same
        // unit vectors to the bit, the same picture.
        {"longer VPN and VUP",
         [](std::vector<Item> c) {
             // A power of two changes only the exponent of a number, so normalizing gives exactly
             // the same bits. A factor such as 3 could round differently.
             for (int i = 3; i < 6; ++i) c[static_cast<std::size_t>(i)].number *= 2;
             for (int i = 6; i < 9; ++i) c[static_cast<std::size_t>(i)].number *= 4;
             return c;
         },
         true},
        {"VRP moved", [](std::vector<Item> c) { c[0].number += 1; return c; }, false},
        {"perspective", [](std::vector<Item> c) { c.back().word = "perspective"; return c; }, false},
        {"no VPN", [](std::vector<Item> c) { c[3].number = c[4].number = c[5].number = 0; return c; }, false},
        {"a field short", [](std::vector<Item> c) { c.erase(c.begin()); return c; }, false},
    };
    for (const Case& c : cases) {
        AnswerFile answers = key_answers(s.variant, s.key);
        answers.answers[question].text = items_text(c.change(camera));
        // Must return a mark for any of these cameras. One with a zero VPN or one item short draws
        // no picture at all, and is expected to come back as wrong, not as an exception.
        const std::vector<Mark> marks = grade(s.variant, s.model, s.key, answers);
        EXPECT_EQ(marks[question - 1].right, c.right) << c.name << ": " << marks[question - 1].message;
        // The 3 is the points of the question in the example file and has to follow it if they
        // change there.
        EXPECT_EQ(total(marks), full(s.exercise) - (c.right ? 0 : 3)) << c.name;
    }
}

TEST(ExerciseFile, BadFilesNameTheFileAndTheLine)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // The line follows a rule: a bad or repeated name or value is reported on its own line,
    // something a question lacks on its [question] line, and something the whole exercise lacks on
    // the last line read. A \r\n counts as one line end. An exponent is fine in a plain number, so
    // 1e400 is only too large, but 1e1 is refused in a range, which takes plain decimals.
    const Case cases[] = {
        {"title=t\nmodel=house\n[question]\nkind=picture\n",
         "bad.exercise, line 4: 'picture' is not a kind of question: give vertex, matrix, edge, camera"},
        {"title=t\nmodel=house\n[question]\nvertex=1\nstage=pixel\n", "bad.exercise, line 3: question 1 has no kind"},
        {"title=t\nmodel=house\n[question]\nkind=vertex\nstage=pixel\n", "bad.exercise, line 3: question 1 has no vertex"},
        {"title=t\nmodel=house\n[question]\nkind=edge\nedge=2\nask=colour\n",
         "bad.exercise, line 6: 'colour' is not a question of an edge: give outcome, t_enter, t_leave, boundaries, pixels"},
        {"model=house\n[question]\nkind=camera\n", "bad.exercise, line 3: the exercise has no title"},
        {"title=t\n[question]\nkind=camera\n", "bad.exercise, line 3: the exercise has no model: give model=house or a scene file's name"},
        {"title=t\nmodel=house\n", "bad.exercise, line 2: the exercise has no [question]"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\n[question]\nkind=camera\n",
         "bad.exercise, line 6: a \"camera\" question hides the camera the other questions need: give it an exercise of "
         "its own"},
        {"title=t\nmodel=house\ncolour=red\n", "bad.exercise, line 3: 'colour' is not a name of an exercise file"},
        {"title=t\nmodel=house\nvrp.x=1,5\n", "bad.exercise, line 3: '1,5' is not a valid floating point value"},
        {"title=t\nmodel=house\nvrp.x=1e400\n", "bad.exercise, line 3: '1e400' is beyond the range of numbers"},
        {"title=t\nmodel=house\nvrp.x=0 .. 1 step 0.3\n", "bad.exercise, line 3: the step 0.3 does not divide 0 .. 1"},
        {"title=t\nmodel=house\nvrp.x=0 .. 1e1\n",
         "bad.exercise, line 3: '1e1' is not a number of a range: give MIN .. MAX [step STEP] with plain decimals"},
        {"title=t\nmodel=house\r\ntitle=u\n", "bad.exercise, line 3: 'title' is given twice, first on line 1"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\ntolerance=about 1\n",
         "bad.exercise, line 6: 'about 1' is not a tolerance: give exact, absolute BOUND or relative BOUND"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\npoints=-1\n",
         "bad.exercise, line 6: a question's points are not negative"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\nvertex=2\n",
         "bad.exercise, line 6: 'vertex' is not a name of a question of this kind"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\nentry=5,1\n",
         "bad.exercise, line 6: '5' is not a valid row: give a whole number from 1 to 4"},
        {"title=t\nmodel=house\n[question]\nkind=matrix\nmatrix=total\nmatrix=rotation\n",
         "bad.exercise, line 6: 'matrix' is given twice in question 1, first on line 5"},
        {"title=t\nmodel=house\nno equals here\n", "bad.exercise, line 3: expected name=value or [question]"},
    };
    for (const Case& c : cases) {
        try {
            (void)parse_exercise(c.text, "bad.exercise");
            // Reached only if the text was accepted. Without it, such a case would pass unnoticed.
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ExerciseError& e) {
            EXPECT_STREQ(e.what(), c.message);
            // The same place in Spanish, for the viewer.
            EXPECT_EQ(e.spanish().substr(0, e.spanish().find(':')),
                      "bad.exercise, línea " + std::to_string(e.line())) << e.spanish();
            // Catches a message whose Spanish text is just the English one.
            EXPECT_NE(e.reason().spanish, e.reason().english);
        }
    }
    // The first case of the table again, now with its whole Spanish text. That it is rejected at
    // all is already checked in the loop.
    try {
        (void)parse_exercise("title=t\nmodel=house\n[question]\nkind=picture\n", "bad.exercise");
    } catch (const ExerciseError& e) {
        EXPECT_EQ(e.spanish(),
                  "bad.exercise, línea 4: 'picture' no es una clase de pregunta: use vertex, matrix, edge, camera");
    }
}

TEST(ExerciseFile, WhatTheModelHasNotIsAnErrorAtItsQuestion)
{
    const Exercise exercise = parse_exercise("title=t\nmodel=house\n[question]\nkind=edge\nedge=16\nask=outcome\n", "e");
    WireModel house;
    load_house_model(house);
    try {
        (void)compute_key(make_variant(exercise, "ana", "e"), house, "e");
        ADD_FAILURE();
    } catch (const ExerciseError& e) {
        EXPECT_STREQ(e.what(), "e, line 3: the model has no edge 16 (it has 15)");
    }
    // Read outside EXPECT_THROW, so the parser has to accept these camera fields. The camera they
    // make is refused later, on the way to the key.
    const Exercise faulty = parse_exercise("title=t\nmodel=house\nvpn.x=0\nvpn.z=0\n[question]\nkind=camera\n", "f");
    EXPECT_THROW((void)compute_key(make_variant(faulty, "ana", "f"), house, "f"), ExerciseError);
}

TEST(ExerciseFile, AModelIsTheHouseOrASceneFileBesideTheExercise)
{
    const Exercise cube = parse_exercise("title=t\nmodel=cube.scene\n[question]\nkind=camera\n", "c");
    // The exercise's path serves only to find the directory: its last part is replaced by the
    // scene's name.
    EXPECT_EQ(load_exercise_model(cube, example("any.exercise")).edge_count, 12);
    const Exercise missing = parse_exercise("title=t\nmodel=no-such.scene\n[question]\nkind=camera\n", "m");
    try {
        (void)load_exercise_model(missing, example("any.exercise"));
        ADD_FAILURE();
    } catch (const ExerciseError& e) {
        // The error names the scene file, not the exercise that asked for it, and gives no line
        // because nothing was read.
        EXPECT_EQ(e.file(), example("no-such.scene"));
        EXPECT_EQ(e.what(), example("no-such.scene") + ": File not found");
    }
}

TEST(ExerciseFile, TheDigestIgnoresCommentsAndOrder)
{
    const Exercise a = parse_exercise("title=t\nmodel=house\n[question]\nkind=camera\n", "a");
    // Differs from the first in a comment, the order of title and model, a \r\n, an empty line,
    // and blanks around the name and the equals sign. None of these may reach the digest, or an
    // edit of layout alone would make answers already handed in stop fitting.
    const Exercise b = parse_exercise("# comment\nmodel=house\r\n\ntitle=t\n[question]\n  kind = camera\n", "b");
    const Exercise c = parse_exercise("title=u\nmodel=house\n[question]\nkind=camera\n", "c");
    EXPECT_EQ(exercise_digest(a), exercise_digest(b));
    // The title is part of the digest, though it has no effect on any answer.
    EXPECT_NE(exercise_digest(a), exercise_digest(c));
    EXPECT_EQ(exercise_digest(a).size(), 16u);
}

TEST(AnswerFile, BadAnswersNameTheFileAndTheLine)
{
    const Exercise exercise = read_exercise_file(example("house-normalizing.exercise"));
    // The cases need the real digest, so that each one fails for its own fault and not for
    // belonging to another exercise.
    const std::string digest = exercise_digest(exercise);
    struct Case {
        std::string text;
        std::string message;
    };
    // Lines count as in an exercise file: a missing student or exercise is reported on the last
    // line. The last two cases can be judged only with the exercise at hand, so they come from
    // check_answers_fit, which still knows the line each answer was on.
    const Case cases[] = {
        {"student=ana\nexercise=" + digest + "\nanswer.2=1,5 0\n", "a.answers, line 3: '1,5' is not a valid floating point value"},
        {"student=ana\nexercise=" + digest + "\nanswer.2=1 x2\n", "a.answers, line 3: 'x2' is neither a number nor a word"},
        {"student=ana\nexercise=" + digest + "\nanswer.0=1\n",
         "a.answers, line 3: 'answer.0' is not a name of an answer file: answers are answer.N, N from 1"},
        {"student=ana\nexercise=" + digest + "\nmark=10\n", "a.answers, line 3: 'mark' is not a name of an answer file"},
        {"exercise=" + digest + "\nanswer.1=1\n", "a.answers, line 2: the answers name no student: give student=ID"},
        {"student=ana\nanswer.1=1\n", "a.answers, line 2: the answers name no exercise: give exercise=DIGEST"},
        {"student=ana\nexercise=" + digest + "\nanswer.1=1\nanswer.1=2\n", "a.answers, line 4: 'answer.1' is given twice, first on line 3"},
        {"student=ana\nexercise=0123456789abcdef\n", "a.answers, line 2: these are answers to exercise 0123456789abcdef, not to " + digest},
        {"student=ana\nexercise=" + digest + "\nanswer.10=1\n", "a.answers, line 3: the exercise has no question 10 (it has 9)"},
    };
    for (const Case& c : cases) {
        try {
            // Reading and fitting share one try block, because a file with bad answers may be
            // refused at either step and both raise the same type.
            check_answers_fit(parse_answer_file(c.text, "a.answers"), exercise, "a.answers");
            ADD_FAILURE() << "read: " << c.text;
        } catch (const ExerciseError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}
