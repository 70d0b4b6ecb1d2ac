// SPDX-License-Identifier: MIT
// Conversion of a decimal number, already split into its parts, to double.
// Shared by every reader of numbers (scene files, the control panel's fields,
// the renderer's options); each validates its own grammar first.
#pragma once

#include <cstdint>
#include <string_view>

namespace mirador {

// The digits 0 to 9 of every number text; nothing else counts as a digit.
[[nodiscard]] constexpr bool is_decimal_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value (-1)^negative * digits * 10^exponent. `digits` holds only the
// characters 0 to 9, possibly none or with leading zeros (then the value is
// zero, with the sign kept).
struct DecimalNumber {
    bool negative = false;
    std::string_view digits;
    std::int64_t exponent = 0;
};

// True when the magnitude is beyond the range of the extended format
// (about 1.19e4932).
[[nodiscard]] bool exceeds_extended_range(const DecimalNumber& number);

// The value correctly rounded to double. A magnitude too large for a finite
// double raises FloatFault(Overflow); one too small gives a subnormal or a
// zero of the number's sign.
[[nodiscard]] double decimal_to_double(const DecimalNumber& number);

}  // namespace mirador
