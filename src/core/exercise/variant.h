// SPDX-License-Identifier: MIT
// A student's variant of an exercise: the camera of the exercise with every
// ranged field drawn from the student's identifier.
#pragma once

#include <cstdint>
#include <string_view>

#include "exercise/exercise.h"
#include "model/wire_model.h"
#include "view_settings/view_params.h"

namespace mirador::exercise {

// The number a student's camera is drawn with: FNV-1a 64 over
// "mirador3d-exercise\n" DIGEST "\n" STUDENT, then the SplitMix64 finalizer.
[[nodiscard]] std::uint64_t student_draw(std::string_view digest, std::string_view student);

// The variant of `exercise` for `student` (a non-empty identifier without
// line breaks; blanks around it are not part of it): the same exercise, each
// ranged field given its drawn text, the student and the exercise's digest
// set. Throws ExerciseError (naming `file`) for an identifier that cannot be
// one.
[[nodiscard]] Exercise make_variant(const Exercise& exercise, std::string_view student,
                                    std::string_view file);

// The parameters of the exercise's camera (its ranges aside) on its picture.
[[nodiscard]] ViewParams exercise_params(const Exercise& exercise);

// The exercise's model: the built-in house, or its scene file read from the
// folder of `exercise_path`. Throws ExerciseError naming the scene file.
[[nodiscard]] WireModel load_exercise_model(const Exercise& exercise, std::string_view exercise_path);

}  // namespace mirador::exercise
