// SPDX-License-Identifier: MIT
// Numbers as the control panel writes them: one decimal place, rounded from
// the exact value with an exact half going away from zero (1.25 -> "1.3",
// -0.75 -> "-0.8"), never "-0.0", no thousands separators, and the given
// decimal separator. Magnitudes of 1e18 and more keep the same fixed form.
#pragma once

#include <string>
#include <string_view>

namespace mirador {

// `value` must be finite: every number the program stores is.
[[nodiscard]] std::string format_number(double value, std::string_view decimal_separator);

}  // namespace mirador
