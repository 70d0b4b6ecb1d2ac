// SPDX-License-Identifier: MIT
// An exercise as values: the statement, the model, the camera (or the ranges
// each student's camera is drawn from) and the questions, each with its
// tolerance and its points (see docs/exercise-file-format.md).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "view_settings/camera_file.h"
#include "view_settings/fields.h"
#include "viewing/steps.h"

namespace mirador::exercise {

enum class QuestionKind { Vertex, Matrix, Edge, Camera };

// The stage of a vertex a question asks for.
enum class VertexStage { ViewReference, Normalized, Divided, Pixel };

// What a question asks of an edge.
enum class EdgeAsk { Outcome, TEnter, TLeave, Boundaries, Pixels };

// The names of the kinds, stages and asks as the files write them ("vertex",
// "view_reference", "t_enter").
[[nodiscard]] std::string_view question_kind_name(QuestionKind kind);
[[nodiscard]] std::string_view vertex_stage_name(VertexStage stage);
[[nodiscard]] std::string_view edge_ask_name(EdgeAsk ask);

enum class ToleranceKind { Exact, Absolute, Relative };

// How far a given number may lie from the computed one: not at all, by
// `bound`, or by `bound` times the computed number's magnitude.
struct Tolerance {
    ToleranceKind kind = ToleranceKind::Exact;
    double bound = 0;
    friend bool operator==(const Tolerance&, const Tolerance&) = default;
};

struct Question {
    int number = 0;         // from 1, in the order of the file
    std::size_t line = 0;   // the line of its "[question]"
    QuestionKind kind = QuestionKind::Vertex;
    std::string text;       // the prompt (Spanish), possibly empty
    int vertex = 0;         // Vertex
    VertexStage stage = VertexStage::Normalized;
    MatrixStep matrix = MatrixStep::Total;  // Matrix
    int row = 0;            // Matrix: 1 to 4, or 0 for every row
    int column = 0;         // Matrix: 1 to 4 with a row for one entry, or 0
    int edge = 0;           // Edge
    EdgeAsk ask = EdgeAsk::Outcome;
    Tolerance tolerance;
    double points = 1;
    friend bool operator==(const Question&, const Question&) = default;
};

// A field drawn per student: min, min + step, ..., max, as decimal texts.
struct FieldRange {
    std::string min;
    std::string max;
    std::string step;
    friend bool operator==(const FieldRange&, const FieldRange&) = default;
};

inline constexpr std::string_view kBuiltInHouse = "house";

struct Exercise {
    std::string title;
    std::vector<std::string> statement;  // its lines
    std::string model{kBuiltInHouse};    // "house" or a scene file's name beside the exercise
    int width = 400;                     // the picture's size in pixels
    int height = 400;
    CameraFile camera = initial_camera_file();
    // By edit number: a field drawn per student instead of camera.texts.
    std::array<std::optional<FieldRange>, kFieldCount> ranges{};
    std::vector<Question> questions;
    // Set in a student's variant only.
    std::string student;
    std::string digest;  // the digest of the exercise it was made from
    friend bool operator==(const Exercise&, const Exercise&) = default;

    [[nodiscard]] bool has_ranges() const;
    [[nodiscard]] bool is_variant() const { return !student.empty(); }
};

// What is wrong, in English (for the teacher's tool) and in Spanish (for the
// viewer and the page).
struct Reason {
    std::string english;
    std::string spanish;
};

// A fault of a part that knows no file (a range, an answer's items); the
// readers make it an ExerciseError at its file and line.
class ReasonFailure : public Failure {
public:
    explicit ReasonFailure(Reason reason) : Failure(reason.english), spanish_(std::move(reason.spanish)) {}
    [[nodiscard]] const std::string& spanish() const noexcept { return spanish_; }

private:
    std::string spanish_;
};

// A file of the exercise module (an exercise, a variant, an answer file) that
// cannot be read or understood, or an exercise whose answers cannot be
// computed. what() is "FILE, line N: REASON" ("FILE: REASON" without a
// line), spanish() "FILE, línea N: MOTIVO"; the file is named as given.
class ExerciseError : public Failure {
public:
    ExerciseError(std::string_view file, std::size_t line, Reason reason);
    [[nodiscard]] const std::string& file() const noexcept { return file_; }
    [[nodiscard]] std::size_t line() const noexcept { return line_; }
    [[nodiscard]] const Reason& reason() const noexcept { return reason_; }
    [[nodiscard]] const std::string& spanish() const noexcept { return spanish_; }

private:
    std::string file_;
    std::size_t line_;
    Reason reason_;
    std::string spanish_;
};

// Files of the exercise module are small; anything beyond this is refused.
inline constexpr std::size_t kMaxExerciseFileSize = 1024 * 1024;

// The bytes of the file at `path` (a regular file), for the readers below.
// Throws ExerciseError "FILE: REASON".
[[nodiscard]] std::string read_exercise_bytes(const std::string& path);

}  // namespace mirador::exercise
