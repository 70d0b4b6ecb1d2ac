// SPDX-License-Identifier: MIT
#include "view_settings/text_to_number.h"

#include <cstdint>

#include "geometry/decimal.h"

namespace mirador {

ConversionError::ConversionError(std::string_view text)
    : Failure("'" + std::string(text) + "' is not a valid floating point value"), text_(text)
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
    if (!sep.empty() && text.substr(i, sep.size()) == sep) {
        separator = true;
        frac_begin = i + sep.size();
        frac_end = digits_from(frac_begin);
        i = frac_end;
    }
    if (int_end == int_begin && !separator) throw ConversionError(text);

    std::int64_t exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exp_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
        while (i < n && is_decimal_digit(text[i])) {
            if (exponent >= 500) throw ConversionError(text);
            exponent = exponent * 10 + (text[i++] - '0');
        }
        if (exp_negative) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) throw ConversionError(text);

    // The digits before and after the separator, as one integer.
    std::string digits;
    digits.reserve(int_end - int_begin + frac_end - frac_begin);
    digits.append(text.substr(int_begin, int_end - int_begin));
    digits.append(text.substr(frac_begin, frac_end - frac_begin));
    const DecimalNumber number{negative, digits,
                               exponent - static_cast<std::int64_t>(frac_end - frac_begin)};
    if (exceeds_extended_range(number)) throw ConversionError(text);
    return decimal_to_double(number);
}

}  // namespace mirador
