// SPDX-License-Identifier: MIT
// Exercise files: reading, writing and the digest that ties answers to an
// exercise (see docs/exercise-file-format.md).
//
//   # Mirador 3D exercise
//   title=Normalización de la casa
//   statement=Calcule la matriz N de la cámara siguiente.
//   model=house
//   vrp.x=10 .. 20 step 2
//   [question]
//   kind=matrix
//   matrix=normalizing
//   tolerance=relative 1e-9
//   points=2
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exercise/exercise.h"

namespace mirador::exercise {

// Parses the bytes of an exercise (or a student's variant) named `file` in
// messages. Throws ExerciseError at the first line at fault, or at the end
// for what is missing.
[[nodiscard]] Exercise parse_exercise(std::string_view bytes, std::string_view file);

// Reads and parses the exercise file at `path`.
[[nodiscard]] Exercise read_exercise_file(const std::string& path);

// The text of an exercise as the programs write it; parse_exercise reads it
// back to the same value.
[[nodiscard]] std::string exercise_text(const Exercise& exercise);

// The exercise's digest: 16 lowercase hexadecimal digits of the 64-bit FNV-1a
// hash of exercise_text of the exercise without its student and digest. So
// comments, blank lines and the order of lines do not change it, every
// number, word and text does.
[[nodiscard]] std::string exercise_digest(const Exercise& exercise);

// The 64-bit FNV-1a hash of `bytes` (offset basis 14695981039346656037,
// prime 1099511628211).
[[nodiscard]] std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = 14695981039346656037ull);

}  // namespace mirador::exercise
