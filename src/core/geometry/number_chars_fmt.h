// SPDX-License-Identifier: MIT
// number_chars.h's texts written with {fmt} (header-only) and read with the
// C library's strtod, for a standard library without floating-point
// to_chars and from_chars. {fmt} gives the shortest round-trip digits and
// the exact fixed form; the layout of the shortest text
// (plain or with an exponent) follows std::to_chars. strtod is correctly
// rounded in glibc and musl and reads "." in the C locale, the one locale
// the browser's build has.
#pragma once

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY 1
#endif
#include <fmt/format.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "geometry/number_chars.h"

namespace mirador::fmt_chars {

inline std::string shortest(double value)
{
    // {fmt}'s shortest digits, laid out again: "d.ddde[+-]XX" when that is
    // shorter than the plain form, the plain form on a tie; a whole number
    // in the plain form has its exact digits.
    const std::string written = fmt::format("{}", value);
    std::string out;
    std::size_t i = 0;
    if (written[0] == '-') {
        out.push_back('-');
        i = 1;
    }
    std::string digits;
    int exponent = 0;  // of the first digit
    const std::size_t e = written.find('e');
    const std::string mantissa = written.substr(i, e == std::string::npos ? std::string::npos : e - i);
    const std::size_t point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : mantissa.substr(point + 1);
    digits = whole + fraction;
    exponent = static_cast<int>(whole.size()) - 1;
    if (e != std::string::npos) exponent += std::stoi(written.substr(e + 1));
    // Leading and trailing zeros are not significant digits.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {  // a zero
        out.push_back('0');
        return out;
    }
    exponent -= static_cast<int>(first);
    digits = digits.substr(first, digits.find_last_not_of('0') - first + 1);

    const int n = static_cast<int>(digits.size());
    const int exponent_digits = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientific = n + (n > 1 ? 1 : 0) + 2 + exponent_digits;
    const int plain = exponent >= n - 1 ? exponent + 1
                      : exponent >= 0  ? n + 1
                                       : n + 1 - exponent;
    if (plain <= scientific) {
        if (exponent >= n - 1) {
            // A whole number: its exact digits, as many as the padded
            // shortest ones, but not zeros after the 17th.
            out += fmt::format("{:.0f}", std::fabs(value));
        } else if (exponent >= 0) {
            out += digits.substr(0, static_cast<std::size_t>(exponent + 1));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(exponent + 1));
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return out;
    }
    out.push_back(digits[0]);
    if (n > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

// Written from the bits: {fmt}'s "{:a}" is the C library's "%a", which
// writes a subnormal as "0x0.0000000000001p-1022" in glibc but as
// "0x1p-1074" in musl.
inline std::string hex(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    std::string out = bits >> 63 ? "-" : "";
    out.push_back(biased == 0 ? '0' : '1');
    int digits = 13;
    while (digits > 0 && (fraction & 0xf) == 0) {
        fraction >>= 4;
        --digits;
    }
    if (digits > 0) out += fmt::format(".{:0{}x}", fraction, digits);
    const int exponent = biased == 0 ? (bits << 1 == 0 ? 0 : -1022) : biased - 1023;
    out += fmt::format("p{}{}", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

inline std::string whole(double value) { return fmt::format("{:.0f}", value); }

inline ParsedDouble from_text(const std::string& text)
{
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno == ERANGE && (std::isinf(value) || value == 0)) {
        return {0, std::errc::result_out_of_range};
    }
    return {value, std::errc{}};
}

}  // namespace mirador::fmt_chars
