// SPDX-License-Identifier: MIT
// The x87 extended format on GNU MPFR: a second software build of the
// format beside the portable type (portable_extended.h), which the tests
// check it against and the benchmarks time it beside. A 64-bit significand,
// the 15-bit exponent range with gradual underflow, every step rounded to
// nearest with ties to even. The arithmetic is GNU MPFR's at 64 bits of precision, with the exponent range
// and the subnormal rounding of the x87 format, so each step gives exactly
// the x87 result (infinities and NaNs included).
//
// A value holds its sign and kind, its exponent and its significand inline:
// copying one costs no allocation, and each step lends the operands' and
// the result's storage to MPFR for the one call.
#pragma once

#include <bit>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>

namespace mirador {

class MpfrExtended {
public:
    // +0, as a zero-initialised long double would be.
    constexpr MpfrExtended() noexcept = default;
    // Doubles and integers up to 64 bits enter exactly.
    constexpr MpfrExtended(double value) noexcept;
    template <std::integral I>
    constexpr MpfrExtended(I value) noexcept
    {
        if constexpr (std::is_signed_v<I>) {
            set_integer(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value));
        } else {
            set_integer(false, value);
        }
    }
    // A long double (a literal such as 0.5L), rounded to 64 bits if it has more.
    MpfrExtended(long double value) noexcept;

    // Rounded to nearest, ties to even: once, also into the subnormal range.
    explicit operator double() const noexcept;
    explicit operator long double() const noexcept;
    // Toward zero, as the built-in conversion; for values in [0, 2^64).
    explicit operator std::uint64_t() const noexcept;

    friend MpfrExtended operator+(MpfrExtended a, MpfrExtended b) noexcept;
    friend MpfrExtended operator-(MpfrExtended a, MpfrExtended b) noexcept;
    friend MpfrExtended operator*(MpfrExtended a, MpfrExtended b) noexcept;
    friend MpfrExtended operator/(MpfrExtended a, MpfrExtended b) noexcept;
    friend constexpr MpfrExtended operator-(MpfrExtended a) noexcept
    {
        a.kind_ = -a.kind_;
        return a;
    }

    // IEEE comparisons: a NaN is unordered, +0 equals -0.
    friend bool operator==(MpfrExtended a, MpfrExtended b) noexcept;
    friend bool operator!=(MpfrExtended a, MpfrExtended b) noexcept { return !(a == b); }
    friend bool operator<(MpfrExtended a, MpfrExtended b) noexcept;
    friend bool operator<=(MpfrExtended a, MpfrExtended b) noexcept;
    friend bool operator>(MpfrExtended a, MpfrExtended b) noexcept { return b < a; }
    friend bool operator>=(MpfrExtended a, MpfrExtended b) noexcept { return b <= a; }

    // The raw parts, for MPFR's custom interface: kind_ is MPFR's kind
    // (NaN 0, infinity 1, zero 2, regular 3), negative for a negative sign;
    // a regular value is 0.significand_ * 2^exponent_ with the top bit set.
    constexpr int kind() const noexcept { return kind_; }
    constexpr std::int32_t exponent() const noexcept { return exponent_; }
    constexpr std::uint64_t significand() const noexcept { return significand_; }

private:
    static constexpr int kZero = 2;
    static constexpr int kInfinity = 1;
    static constexpr int kNan = 0;
    static constexpr int kRegular = 3;

    constexpr void set_integer(bool negative, std::uint64_t magnitude) noexcept
    {
        if (magnitude == 0) {
            kind_ = kZero;
            return;
        }
        const int width = std::bit_width(magnitude);
        kind_ = negative ? -kRegular : kRegular;
        exponent_ = width;
        significand_ = magnitude << (64 - width);
    }

    friend struct ExtendedAccess;

    std::uint64_t significand_ = 0;
    std::int32_t exponent_ = 0;
    std::int32_t kind_ = kZero;
};

constexpr MpfrExtended::MpfrExtended(double value) noexcept
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    int kind;
    if (biased == 0x7ff) {
        kind = fraction != 0 ? kNan : kInfinity;
    } else if (biased == 0 && fraction == 0) {
        kind = kZero;
    } else if (biased == 0) {  // subnormal: fraction * 2^-1074
        const int width = std::bit_width(fraction);
        kind = kRegular;
        exponent_ = width - 1074;
        significand_ = fraction << (64 - width);
    } else {  // (2^52 + fraction) * 2^(biased - 1075)
        kind = kRegular;
        exponent_ = biased - 1022;
        significand_ = (fraction | std::uint64_t(1) << 52) << 11;
    }
    kind_ = negative && kind != kNan ? -kind : kind;
}

MpfrExtended sqrt(MpfrExtended a) noexcept;
// The largest whole number not above a (exact).
MpfrExtended floor(MpfrExtended a) noexcept;
// The nearest integer, ties to even, for a finite value inside the 64-bit range.
std::int64_t nearest_integer(MpfrExtended a) noexcept;

// Parses a decimal number as std::from_chars parses one for long double
// ("[-]digits[.digits][e[+-]digits]"), correctly rounded to 64 bits;
// result_out_of_range, leaving `value` as it was, for a magnitude beyond the
// largest finite value or an inexact one below the smallest normal value.
std::from_chars_result from_chars(const char* first, const char* last,
                                  MpfrExtended& value) noexcept;

}  // namespace mirador

template <>
struct std::numeric_limits<mirador::MpfrExtended> {
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_denorm_loss = false;
    static constexpr std::float_denorm_style has_denorm = std::denorm_present;
    static constexpr std::float_round_style round_style = std::round_to_nearest;
    static constexpr int radix = 2;
    static constexpr int digits = 64;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;
};
