// SPDX-License-Identifier: MIT
#include "view_settings/number_text.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "geometry/number_chars.h"
#include "geometry/numeric.h"

namespace mirador {

std::string format_number(double value, std::string_view sep)
{
    assert(std::isfinite(value));
    const double magnitude = std::fabs(value);
    std::string text;
    if (magnitude >= 0x1p53) {
        // A whole number already: its exact digits, then ".0".
        if (value < 0) text.push_back('-');
        text.append(whole_chars(magnitude));
        text.append(sep);
        text.push_back('0');
        return text;
    }
    // Tenths, exactly: a double below 2^53 times 10 fits the 64-bit significand.
    const Extended tenths = Extended(magnitude) * 10;
    const Extended whole = floor(tenths);
    const Extended rounded = tenths - whole >= 0.5 ? whole + 1 : whole;  // a half goes up
    const auto n = static_cast<std::uint64_t>(rounded);
    if (n != 0 && value < 0) text.push_back('-');
    text.append(std::to_string(n / 10));
    text.append(sep);
    text.push_back(static_cast<char>('0' + n % 10));
    return text;
}

}  // namespace mirador
