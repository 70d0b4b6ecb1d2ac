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

}  // namespace mirador::exercise
