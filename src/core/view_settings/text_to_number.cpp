// SPDX-License-Identifier: MIT
#include "view_settings/text_to_number.h"

#include <cstdint>

#include "geometry/decimal.h"

namespace mirador {

// Parses a field's text in one left-to-right scan with a single index, settling the form before
// the value. The digits on both sides of the separator then become one integer with an adjusted
// decimal exponent, which is rounded to double once. Rejections carry the text, and a flag tells
// excessive magnitude from bad form.
ConversionError::ConversionError(std::string_view text, bool beyond_range)
    : Failure("'" + std::string(text) + "' is not a valid floating point value"), text_(text),
      beyond_range_(beyond_range)
{
}

double text_to_number(std::string_view text, std::string_view sep)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto digits_from = [&](std::size_t start) {
        std::size_t end = start;
        while (end < n && is_decimal_digit(text[end])) ++end;
        return end;
    };

    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const std::size_t int_begin = i;
    i = digits_from(i);
    const std::size_t int_end = i;
    bool separator = false;
    std::size_t frac_begin = i, frac_end = i;
    // An empty separator would match at every position, so it is excluded.
    if (!sep.empty() && text.substr(i, sep.size()) == sep) {
        separator = true;
        frac_begin = i + sep.size();
        frac_end = digits_from(frac_begin);
        i = frac_end;
    }
    // A lone separator passes this check, while an empty text, "-" and "e5" do not.
    if (int_end == int_begin && !separator) throw ConversionError(text);

    std::int64_t exponent = 0;
    bool exponent_too_long = false;
    bool exp_negative = false;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
        for (; i < n && is_decimal_digit(text[i]); ++i) {
            // "500" is accepted, but the fourth digit of "5000" sets the flag. The value therefore
            // stays below 5000 and cannot overflow.
            if (exponent >= 500) {
                exponent_too_long = true;
            } else {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (exp_negative) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    // Anything left over is an error of form, so "1e5000x" is never reported as beyond range.
    if (i != n) throw ConversionError(text);

    // A number in form whose magnitude no double reaches.
    const auto nonzero = [](std::string_view digits) { return digits.find_first_not_of('0') != std::string_view::npos; };
    const bool has_value = nonzero(text.substr(int_begin, int_end - int_begin)) ||
                           nonzero(text.substr(frac_begin, frac_end - frac_begin));
    // "1e5000" counts as beyond range; "0e5000" and "1e-5000" are rejected without that mark.
    if (exponent_too_long) throw ConversionError(text, has_value && !exp_negative);

    // The digits before and after the separator, as one integer.
    std::string digits;
    digits.reserve(int_end - int_begin + frac_end - frac_begin);
    digits.append(text.substr(int_begin, int_end - int_begin));
    digits.append(text.substr(frac_begin, frac_end - frac_begin));
    // "12.5e3" becomes digits 125 with exponent 3 - 1 = 2, that is 12500.
    const DecimalNumber number{negative, digits,
                               exponent - static_cast<std::int64_t>(frac_end - frac_begin)};
    if (exceeds_extended_range(number)) throw ConversionError(text, true);
    return decimal_to_double(number);
}

}  // namespace mirador
