// SPDX-License-Identifier: MIT
// Answer files: a student's identifier, the digest of the exercise answered
// and one answer per question (see docs/exercise-file-format.md).
//
//   # Mirador 3D answers
//   student=ana
//   exercise=3f1c0a9e5b2d7c44
//   answer.1=0.5 -0.25 0 1
//   answer.2=clipped
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "exercise/exercise.h"

namespace mirador::exercise {

struct Answer {
    std::string text;      // words and numbers separated by blanks, "." for decimals
    std::size_t line = 0;  // where the file gives it
    friend bool operator==(const Answer&, const Answer&) = default;
};

struct AnswerFile {
    std::string student;
    std::string exercise;  // the digest
    std::size_t exercise_line = 0;  // where the file gives it
    std::map<int, Answer> answers;  // by question number
    friend bool operator==(const AnswerFile&, const AnswerFile&) = default;
};

// Parses an answer file named `file`. Every answer's words and numbers must
// read (a number as the control panel reads it, with "."). Throws
// ExerciseError at the first line at fault.
[[nodiscard]] AnswerFile parse_answer_file(std::string_view bytes, std::string_view file);

// Reads and parses the answer file at `path`.
[[nodiscard]] AnswerFile read_answer_file(const std::string& path);

// Checks that `answers` belongs to `exercise` (its digest) and answers only
// its questions; throws ExerciseError naming `file` and the line at fault.
void check_answers_fit(const AnswerFile& answers, const Exercise& exercise, std::string_view file);

// The text of an answer file, answers in question order.
[[nodiscard]] std::string answer_file_text(const AnswerFile& answers);

}  // namespace mirador::exercise
