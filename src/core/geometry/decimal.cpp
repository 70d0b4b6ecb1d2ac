// SPDX-License-Identifier: MIT
#include "geometry/decimal.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <type_traits>

#include "geometry/number_chars.h"
#include "geometry/numeric.h"

namespace mirador {

namespace {

// Far beyond both ends of the extended range: the decimal exponent of the
// leading digit of any value that converts to a finite, non-zero extended value
// lies well inside.
constexpr std::int64_t kFarAbove = 5000;
constexpr std::int64_t kFarBelow = -5000;

// Writes "digits e exp" for from_chars, with the exponent that keeps the
// value: the significant digits stand for digits * 10^exp.
template <typename T>
std::from_chars_result convert(const DecimalNumber& number, T& out, std::int64_t& leading)
{
    std::string_view d = number.digits;
    std::size_t first = d.find_first_not_of('0');
    if (first == std::string_view::npos) {
        out = number.negative ? T(-0.0) : T(0.0);
        leading = 0;
        return {nullptr, std::errc{}};
    }
    std::size_t last = d.find_last_not_of('0');
    std::string_view sig = d.substr(first, last - first + 1);
    // digits = sig * 10^(trailing zeros). An exponent far beyond either end
    // is clamped first, so that the sums below cannot overflow.
    constexpr std::int64_t kClamp = std::int64_t(1) << 40;
    const std::int64_t written = std::clamp(number.exponent, -kClamp, kClamp);
    const std::int64_t exp = written + static_cast<std::int64_t>(d.size() - 1 - last);
    leading = exp + static_cast<std::int64_t>(sig.size()) - 1;
    if (leading > kFarAbove || leading < kFarBelow) {
        return {nullptr, std::errc::result_out_of_range};
    }
    std::string text;
    text.reserve(sig.size() + 24);
    if (number.negative) text.push_back('-');
    text.append(sig);
    text.push_back('e');
    text.append(std::to_string(exp));
    if constexpr (std::is_same_v<T, double>) {
        const ParsedDouble parsed = double_from_chars(text);
        if (parsed.ec == std::errc{}) out = parsed.value;
        return {nullptr, parsed.ec};
    } else {
        using std::from_chars;  // or the extended type's own
        return from_chars(text.data(), text.data() + text.size(), out);
    }
}

}  // namespace

bool exceeds_extended_range(const DecimalNumber& number)
{
    // A number whose leading digit stands at 10^4931 or below is less than
    // 10^4932, inside the range (about 1.19e4932): no conversion needed.
    const std::string_view d = number.digits;
    const std::size_t first = d.find_first_not_of('0');
    if (first == std::string_view::npos) return false;
    const auto digits_after_first = static_cast<std::int64_t>(d.size() - 1 - first);
    if (number.exponent < kFarAbove && number.exponent + digits_after_first <= 4931) return false;
    Extended value = 0;
    std::int64_t leading = 0;
    const auto result = convert(number, value, leading);
    return result.ec == std::errc::result_out_of_range && leading > 0;
}

double decimal_to_double(const DecimalNumber& number)
{
    double value = 0;
    std::int64_t leading = 0;
    const auto result = convert(number, value, leading);
    if (result.ec == std::errc::result_out_of_range) {
        if (leading > 0) raise_fault(FaultKind::Overflow);
        return number.negative ? -0.0 : 0.0;
    }
    return value;
}

}  // namespace mirador
