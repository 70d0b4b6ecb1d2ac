// SPDX-License-Identifier: MIT
// The texts of doubles that every writer of numbers uses, and the one
// conversion of a decimal text to double beneath every reader. They are the
// standard library's <charconv> forms; where that library has no
// floating-point to_chars and from_chars (libc++ 14, in the browser's build),
// the same texts come from {fmt} and the C library (number_chars_fmt.h).
#pragma once

#include <string>
#include <system_error>

namespace mirador {

// The shortest text that reads back as `value`: plain or with an exponent,
// whichever is shorter ("28.28", "1e-04", "123456789012345680", "-0"), as
// std::to_chars(value) writes it.
[[nodiscard]] std::string shortest_chars(double value);

// The hexadecimal form without "0x": "1.8p+1", "0.0000000000001p-1022", as
// std::to_chars(value, chars_format::hex) writes it.
[[nodiscard]] std::string hex_chars(double value);

// A whole number's exact digits without a decimal point, as
// std::to_chars(value, chars_format::fixed, 0) writes it.
[[nodiscard]] std::string whole_chars(double value);

struct ParsedDouble {
    double value = 0;
    std::errc ec{};
};

// Reads "[-]digits[.digits][e[+-]digits]" (the whole text), correctly
// rounded, as std::from_chars does: a magnitude that rounds to infinity or
// to zero gives errc::result_out_of_range (with `value` 0), a subnormal
// result is kept.
[[nodiscard]] ParsedDouble double_from_chars(const std::string& text);

}  // namespace mirador
