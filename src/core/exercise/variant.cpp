// SPDX-License-Identifier: MIT
#include "exercise/variant.h"

#include "exercise/exercise_file.h"
#include "exercise/ranges.h"
#include "exercise/text_lines.h"
#include "model/scene_reader.h"

namespace mirador::exercise {

namespace {

// Fixes the camera of an exercise for one student and supplies what a redraw of it needs.
// make_variant checks the identifier, hashes it with the exercise's digest through student_draw,
// and uses that number to pick a value for each ranged field, so the same exercise and student
// give the same camera again. exercise_params and load_exercise_model then give the view
// parameters and the model.
std::uint64_t splitmix64(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

constexpr std::size_t kMaxStudentLength = 200;

}  // namespace

// Each call continues from the previous hash, as if the pieces were one string. The line break
// keeps digest and student apart. Changing a byte or the order would change the students' cameras.
std::uint64_t student_draw(std::string_view digest, std::string_view student)
{
    std::uint64_t h = fnv1a64("mirador3d-exercise\n");
    h = fnv1a64(digest, h);
    h = fnv1a64("\n", h);
    h = fnv1a64(student, h);
    return splitmix64(h);
}

Exercise make_variant(const Exercise& exercise, std::string_view student, std::string_view file)
{
    if (exercise.is_variant()) {
        throw ExerciseError(file, 0, {"it is the variant of student '" + exercise.student + "', not an exercise",
                                      "es la variante del alumno '" + exercise.student + "', no un ejercicio"});
    }
    // The trimmed identifier is the one hashed and stored, so blanks typed around it do not change
    // the camera.
    const std::string_view id = trimmed(student);
    if (id.empty()) throw ExerciseError(file, 0, {"the student's identifier is empty", "el identificador del alumno está vacío"});
    if (id.size() > kMaxStudentLength) {
        const std::string most = std::to_string(kMaxStudentLength);
        throw ExerciseError(file, 0, {"the student's identifier is longer than " + most + " bytes",
                                      "el identificador del alumno pasa de " + most + " bytes"});
    }
    for (const char c : id) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 accented letters, could be negative
        // and pass for control characters. A tab inside the identifier is refused.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw ExerciseError(file, 0, {"the student's identifier holds a control character",
                                          "el identificador del alumno tiene un carácter de control"});
        }
    }
    Exercise variant = exercise;
    // Taken from the exercise while its ranges are still in place, so it is the same for every
    // student.
    variant.digest = exercise_digest(exercise);
    variant.student = std::string(id);
    const std::uint64_t draw = student_draw(variant.digest, variant.student);
    for (std::size_t i = 0; i < variant.ranges.size(); ++i) {
        if (!variant.ranges[i]) continue;
        // Each field its own number of the draw, so that one field's count
        // never shapes another's value.
        const std::uint64_t k = splitmix64(draw + 0x9e3779b97f4a7c15ull * (i + 1)) % range_count(*variant.ranges[i]);
        // With a range of 1 to 3 by 0.5 the count is 5, so k lies in 0 to 4, and k = 3 gives
        // "2.5". A range without values throws in range_count, before the remainder could divide
        // by zero.
        variant.camera.texts[i] = range_value(*variant.ranges[i], k);
        // The field is now fixed, and compute_key expects an exercise without ranges.
        variant.ranges[i].reset();
    }
    return variant;
}

ViewParams exercise_params(const Exercise& exercise)
{
    return camera_params(exercise.camera, {0, exercise.width, 0, exercise.height});
}

WireModel load_exercise_model(const Exercise& exercise, std::string_view exercise_path)
{
    WireModel model;
    if (exercise.model == kBuiltInHouse) {
        load_house_model(model);
        return model;
    }
    std::string path = exercise.model;
    // A relative path is joined to the exercise's folder: "house.txt" beside "tasks/one.txt"
    // becomes "tasks/house.txt". With no slash in exercise_path it stays as written.
    if (path.front() != '/') {
        const std::size_t slash = exercise_path.rfind('/');
        if (slash != std::string_view::npos) path = std::string(exercise_path.substr(0, slash + 1)) + path;
    }
    try {
        load_scene_file(path, model);
    } catch (const SceneFileError& e) {
        // The error names the scene file and its line, not the exercise's.
        throw ExerciseError(path, static_cast<std::size_t>(e.position().line), {e.what(), e.what()});
    } catch (const SceneNumberOverflow& e) {
        throw ExerciseError(path, static_cast<std::size_t>(e.position().line),
                            {"a coordinate is beyond the range of numbers", "una coordenada está fuera del rango de los números"});
    }
    return model;
}

}  // namespace mirador::exercise
