// SPDX-License-Identifier: MIT
#include "exercise/answer_file.h"

#include <charconv>

#include "exercise/exercise_file.h"
#include "exercise/key.h"
#include "exercise/text_lines.h"

namespace mirador::exercise {

namespace {

// Turns the text of an answer file into an AnswerFile and back, and checks that one belongs to a
// given exercise. Reading goes from the bytes through split_lines to one name=value pair per line,
// and the first fault throws an ExerciseError with its text in both languages. Parsing knows no
// exercise, so whether the digest matches and the question numbers exist is settled only when
// check_answers_fit is called afterwards. The line numbers kept beside the digest and the answers
// serve the messages of that later check.
constexpr std::string_view kHeader = "# Mirador 3D answers";
constexpr std::string_view kAnswerPrefix = "answer.";

}  // namespace

AnswerFile parse_answer_file(std::string_view bytes, std::string_view file)
{
    AnswerFile answers;
    std::size_t student_line = 0;
    const auto fail = [&](std::size_t line, const std::string& english, const std::string& spanish) {
        throw ExerciseError(file, line, {english, spanish});
    };
    for (const Line& line : split_lines(bytes)) {
        const std::string_view content = trimmed(line.text);
        // The header starts with '#', so it is skipped as a comment and a file without it reads
        // just as well.
        if (content.empty() || content.front() == '#') continue;
        // The first '=' ends the name; later ones belong to the value.
        const std::size_t equals = line.text.find('=');
        if (equals == std::string_view::npos) fail(line.number, "expected name=value", "se esperaba nombre=valor");
        const std::string_view name = trimmed(line.text.substr(0, equals));
        const std::string_view value = trimmed(line.text.substr(equals + 1));
        const std::string quoted = "'" + std::string(name) + "'";
        const auto twice = [&](std::size_t first) {
            fail(line.number, quoted + " is given twice, first on line " + std::to_string(first),
                 quoted + " aparece dos veces, antes en la línea " + std::to_string(first));
        };
        // Lines count from 1, so 0 in `first` stands for "not given yet".
        const auto once = [&](std::size_t& first) {
            if (first != 0) twice(first);
            first = line.number;
        };
        if (name == "student") {
            once(student_line);
            if (value.empty()) fail(line.number, "the student is empty", "el alumno está vacío");
            answers.student = std::string(value);
        } else if (name == "exercise") {
            once(answers.exercise_line);
            // An empty digest passes here and is reported after the loop as a missing one.
            answers.exercise = std::string(value);
        } else if (name.substr(0, kAnswerPrefix.size()) == kAnswerPrefix) {
            const std::string_view digits = name.substr(kAnswerPrefix.size());
            int number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // The number must use up all the digits: "answer.2x" stops at the x and is refused, as
            // are 0 and a number too large for an int. "answer.01" reads as 1, so it counts as a
            // repeat of "answer.1".
            if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || number < 1) {
                fail(line.number, quoted + " is not a name of an answer file: answers are answer.N, N from 1",
                     quoted + " no es un nombre de archivo de respuestas: las respuestas son answer.N, N desde 1");
            }
            if (const auto at = answers.answers.find(number); at != answers.answers.end()) {
                twice(at->second.line);
            }
            // The items are read for the check alone; what is stored is the text. A ReasonFailure
            // has no line, so it is raised again with this one.
            try {
                (void)answer_items(value);
            } catch (const ReasonFailure& e) {
                fail(line.number, e.what(), e.spanish());
            }
            answers.answers[number] = {std::string(value), line.number};
        } else {
            fail(line.number, quoted + " is not a name of an answer file", quoted + " no es un nombre de archivo de respuestas");
        }
    }
    // Something missing has no line of its own, so the last line is named. For empty input that is
    // 0, and the message then gives no line.
    const std::size_t end = count_lines(bytes);
    if (answers.student.empty()) {
        fail(end, "the answers name no student: give student=ID", "las respuestas no nombran al alumno: use student=ID");
    }
    if (answers.exercise.empty()) {
        fail(end, "the answers name no exercise: give exercise=DIGEST",
             "las respuestas no nombran el ejercicio: use exercise=RESUMEN");
    }
    return answers;
}

AnswerFile read_answer_file(const std::string& path)
{
    return parse_answer_file(read_exercise_bytes(path), path);
}

void check_answers_fit(const AnswerFile& answers, const Exercise& exercise, std::string_view file)
{
    // A variant carries the digest of the exercise it was made from. Hashing the variant itself
    // would give another value wherever a range was replaced by a drawn number.
    const std::string digest = exercise.is_variant() ? exercise.digest : exercise_digest(exercise);
    if (answers.exercise != digest) {
        throw ExerciseError(file, answers.exercise_line,
                            {"these are answers to exercise " + answers.exercise + ", not to " + digest,
                             "son respuestas al ejercicio " + answers.exercise + ", no al " + digest});
    }
    for (const auto& [number, answer] : answers.answers) {
        // Only the upper end is tested, since the parser refuses numbers below 1. The map is in
        // ascending order, so the lowest number beyond the last question is the one reported.
        if (number > static_cast<int>(exercise.questions.size())) {
            const std::string n = std::to_string(number), count = std::to_string(exercise.questions.size());
            throw ExerciseError(file, answer.line, {"the exercise has no question " + n + " (it has " + count + ")",
                                                    "el ejercicio no tiene pregunta " + n + " (tiene " + count + ")"});
        }
    }
}

// Values are written as they stand and must each be a single line, as the parser leaves them. The
// `line` members are not written; reading the text back sets them anew.
std::string answer_file_text(const AnswerFile& answers)
{
    std::string text = std::string(kHeader) + "\n";
    text += "student=" + answers.student + "\n";
    text += "exercise=" + answers.exercise + "\n";
    for (const auto& [number, answer] : answers.answers) {
        text += std::string(kAnswerPrefix) + std::to_string(number) + "=" + answer.text + "\n";
    }
    return text;
}

}  // namespace mirador::exercise
