// SPDX-License-Identifier: MIT
// Checking a student's answers against the key: right or wrong, the points,
// and for a wrong answer the first step of the pipeline where it departs
// from the computation ("la matriz R es correcta; el error está en T(-PRP)").
#pragma once

#include <string>
#include <vector>

#include "exercise/answer_file.h"
#include "exercise/exercise.h"
#include "exercise/key.h"

namespace mirador::exercise {

// The steps a wrong answer can depart at, in the order of the pipeline.
enum class PipelineStep { None, TranslateVrp, Rotation, T1, Shear, T2, Scale, Mpp, Divide, Clip, Viewport };

// "T(-VRP)", "R", "T(-PRP)", "SH", "T(-CW, -F)", "S", "Mpp", "W", "recorte", "Viewport".
[[nodiscard]] std::string_view pipeline_step_label(PipelineStep step);

struct Mark {
    int question = 0;
    std::string expected;  // the key's text
    std::string given;     // the student's text, empty when not answered
    bool right = false;
    double points = 0;     // earned
    double of = 0;         // the question's points
    PipelineStep departs = PipelineStep::None;  // for a wrong answer, where known
    PipelineStep right_until = PipelineStep::None;  // the last step before it known right
    std::string message;   // Spanish: "la matriz R es correcta; el error está en T(-PRP)"
};

// Marks every question of `variant` for `answers` (already checked to fit).
[[nodiscard]] std::vector<Mark> grade(const Exercise& variant, const WireModel& model, const Key& key,
                                      const AnswerFile& answers);

}  // namespace mirador::exercise
