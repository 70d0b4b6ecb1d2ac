// SPDX-License-Identifier: MIT
// A ranged field's values: MIN, MIN + STEP, ..., MAX, computed on the decimal
// digits of the texts (never in binary floating point), so that a drawn text
// is as short as the range's own ("12.5", never "12.500000000000002").
#pragma once

#include <cstdint>
#include <string>

#include "exercise/exercise.h"

namespace mirador::exercise {

// How many values the range holds. Throws Failure for a range that holds
// none (MAX below MIN, a STEP that is not positive or does not divide
// MAX - MIN) or more than kMaxRangeValues, or whose texts have more than 15
// digits in all.
[[nodiscard]] std::uint64_t range_count(const FieldRange& range);
inline constexpr std::uint64_t kMaxRangeValues = 1000000;

// Value `index` (from 0, below range_count) as a decimal text.
[[nodiscard]] std::string range_value(const FieldRange& range, std::uint64_t index);

// The names of the kinds, stages and asks as the files write them.
[[nodiscard]] std::string_view question_kind_name(QuestionKind kind);
[[nodiscard]] std::string_view vertex_stage_name(VertexStage stage);
[[nodiscard]] std::string_view edge_ask_name(EdgeAsk ask);

}  // namespace mirador::exercise
