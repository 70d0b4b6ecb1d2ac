// SPDX-License-Identifier: MIT
// The right answers of a student's variant, computed through the core's own
// trace of the variant's redraw: every expected number is the drawing's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exercise/answer_file.h"
#include "exercise/exercise.h"
#include "model/wire_model.h"
#include "viewing/drawing.h"
#include "viewing/trace.h"

namespace mirador::exercise {

// One word or number of an answer.
struct Item {
    bool is_number = false;
    double number = 0;
    std::string word;
    friend bool operator==(const Item&, const Item&) = default;
};

// The items of an answer's text. Throws Failure for a number that does not read.
[[nodiscard]] std::vector<Item> answer_items(std::string_view text);
// The text of items: words as they are, numbers in their shortest form.
[[nodiscard]] std::string items_text(const std::vector<Item>& items);

// A segment drawn: the edge and its two pixels.
struct DrawnSegment {
    int edge = 0;
    Pixel from;
    Pixel to;
    friend bool operator==(const DrawnSegment&, const DrawnSegment&) = default;
};

// What a redraw of the variant computes.
struct Computation {
    ViewParams params;
    Trace trace;
    std::vector<DrawnSegment> picture;
};

// The items of a camera as a "find the camera" answer gives them: VRP, VPN,
// VUP and PRP (x y z each), F, B, u-min, u-max, v-min, v-max, then
// perspective or parallel; and back, or nothing for items that are no camera.
[[nodiscard]] std::vector<Item> camera_items(const CameraFile& camera);
[[nodiscard]] std::optional<CameraFile> camera_of_items(const std::vector<Item>& items);

// Redraws `model` through `params` with a trace; a fault stays in the trace.
[[nodiscard]] Computation compute(const ViewParams& params, const WireModel& model);

struct Key {
    Computation computation;
    std::vector<std::vector<Item>> expected;  // by question, in order
};

// The right answers of `variant` (an exercise without ranges) on `model`.
// Throws ExerciseError naming `file` and the question's line where the
// redraw does not reach what a question asks (a fault, a vertex or an edge
// the model does not have).
[[nodiscard]] Key compute_key(const Exercise& variant, const WireModel& model, std::string_view file);

// The key as an answer file of the variant's student.
[[nodiscard]] AnswerFile key_answers(const Exercise& variant, const Key& key);

}  // namespace mirador::exercise
