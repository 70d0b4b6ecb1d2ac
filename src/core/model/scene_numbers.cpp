// SPDX-License-Identifier: MIT
#include "model/scene_numbers.h"

#include <algorithm>
#include <limits>
#include <string>

#include "geometry/decimal.h"

namespace mirador {

namespace {

int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> parse_scene_integer(std::string_view run)
{
    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    const auto* const end = p + run.size();
    if (p == end) return std::nullopt;

    std::size_t prefix = 0;
    if (*p == '$' || *p == 'x' || *p == 'X') {
        prefix = 1;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        prefix = 2;
    }
    if (prefix > 0) {
        p += prefix;
        if (p == end) return std::nullopt;
        std::uint64_t value = 0;
        for (; p != end; ++p) {
            const int digit = hex_value(*p);
            if (digit < 0) return std::nullopt;
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu) return std::nullopt;
        }
        // Two's complement: $FFFFFFFF is -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (p == end) return std::nullopt;
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        if (!is_decimal_digit(*p)) return std::nullopt;
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<double> parse_scene_real(std::string_view run)
{
    // A written exponent beyond this magnitude changes nothing: with the few
    // digits of a run the value has long overflowed or become zero.
    constexpr std::int64_t kExponentCap = 1'000'000'000;

    const auto* p = reinterpret_cast<const unsigned char*>(run.data());
    const auto* const end = p + run.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        if (p == end) return std::nullopt;  // a sign alone
    }

    // The digits before and after the point, side by side. A run no longer
    // than a real's limit fits the small buffer; a longer one (only through
    // this function, never from a file) goes to a string.
    std::string long_digits;
    char short_digits[kRealRunLimit];
    char* digits = short_digits;
    if (run.size() > kRealRunLimit) {
        long_digits.resize(run.size());
        digits = long_digits.data();
    }
    std::size_t digit_count = 0;
    std::int64_t fraction_digits = 0;
    for (; p != end && is_decimal_digit(*p); ++p) digits[digit_count++] = static_cast<char>(*p);
    if (p != end && *p == '.') {
        for (++p; p != end && is_decimal_digit(*p); ++p) {
            digits[digit_count++] = static_cast<char>(*p);
            ++fraction_digits;
        }
    }
    std::int64_t exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponent_negative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponent_negative = *p == '-';
            ++p;
        }
        if (p == end || !is_decimal_digit(*p)) return std::nullopt;
        for (; p != end && is_decimal_digit(*p); ++p) {
            exponent = std::min(exponent * 10 + (*p - '0'), kExponentCap);
        }
        if (exponent_negative) exponent = -exponent;
    }
    if (p != end) return std::nullopt;

    // May throw FloatFault(Overflow).
    return decimal_to_double({negative, std::string_view(digits, digit_count), exponent - fraction_digits});
}

}  // namespace mirador
