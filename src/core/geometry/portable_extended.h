// SPDX-License-Identifier: MIT
// The x87 extended format in software, for processors whose long double is
// something else: a 64-bit significand, the 15-bit exponent range with
// gradual underflow, every step rounded once to nearest with ties to even,
// so that each step gives exactly the x87 result (infinities and NaNs
// included; a NaN's sign and payload are not kept).
//
// The arithmetic is integer arithmetic on the significands, in 128 bits for
// the exact product, the aligned sum and the quotient's bits. Nothing here
// allocates or keeps state; everything but the reading of decimal texts is
// constexpr and inline.
#pragma once

#include <bit>
#include <charconv>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

// The arithmetic's steps are inlined where they are used: a call passes
// the value through memory (it is a structure), and for the compiler a
// single step is larger than it likes to inline by itself. (A build for
// size defines it empty where speed does not matter.)
#ifndef MIRADOR_EXTENDED_STEP
#define MIRADOR_EXTENDED_STEP [[gnu::always_inline]]
#endif

namespace mirador {

namespace extended_detail {

// (__builtin_bit_cast stands for std::bit_cast, which not every C++ library
// has yet.)

// An unsigned integer of 128 bits in two 64-bit halves. (Where the compiler
// has no 128-bit arithmetic of the processor's, in WebAssembly for one, each
// step on its unsigned __int128 is a call into the runtime library that
// passes the value through memory; these stay in registers.)
class Wide {
public:
    constexpr Wide() noexcept = default;
    constexpr Wide(std::uint64_t low) noexcept : low_(low) {}
    constexpr Wide(std::uint64_t high, std::uint64_t low) noexcept : high_(high), low_(low) {}

    [[nodiscard]] constexpr std::uint64_t high() const noexcept { return high_; }
    [[nodiscard]] constexpr std::uint64_t low() const noexcept { return low_; }
    constexpr explicit operator std::uint64_t() const noexcept { return low_; }

    // Shifts by 0 to 127 bits.
    friend constexpr Wide operator<<(Wide a, int n) noexcept
    {
        if (n == 0) return a;
        if (n >= 64) return {a.low_ << (n - 64), 0};
        return {a.high_ << n | a.low_ >> (64 - n), a.low_ << n};
    }
    friend constexpr Wide operator>>(Wide a, int n) noexcept
    {
        if (n == 0) return a;
        if (n >= 64) return {0, a.high_ >> (n - 64)};
        return {a.high_ >> n, a.low_ >> n | a.high_ << (64 - n)};
    }
    friend constexpr Wide operator|(Wide a, Wide b) noexcept { return {a.high_ | b.high_, a.low_ | b.low_}; }
    // Modulo 2^128.
    friend constexpr Wide operator+(Wide a, Wide b) noexcept
    {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr Wide operator-(Wide a, Wide b) noexcept
    {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    constexpr Wide& operator<<=(int n) noexcept { return *this = *this << n; }
    constexpr Wide& operator>>=(int n) noexcept { return *this = *this >> n; }
    constexpr Wide& operator|=(Wide b) noexcept { return *this = *this | b; }

    friend constexpr bool operator==(const Wide&, const Wide&) noexcept = default;
    // The high halves first: the order of the numbers.
    friend constexpr auto operator<=>(const Wide&, const Wide&) noexcept = default;

private:
    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

constexpr int leading_zeros(Wide m) noexcept
{
    return m.high() != 0 ? std::countl_zero(m.high()) : 64 + std::countl_zero(m.low());
}

// a * b exactly, from four products of 32-bit halves.
constexpr Wide multiply_in_halves(std::uint64_t a, std::uint64_t b) noexcept
{
    constexpr std::uint64_t mask = 0xffffffff;
    const std::uint64_t a0 = a & mask, a1 = a >> 32, b0 = b & mask, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // The sum of the products' parts at 2^32, below 3 * 2^32.
    const std::uint64_t middle = (p00 >> 32) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), middle << 32 | (p00 & mask)};
}

// a * b exactly: one instruction where the processor multiplies 64 by 64
// bits into 128.
constexpr Wide multiply(std::uint64_t a, std::uint64_t b) noexcept
{
#if defined(__x86_64__) || defined(__aarch64__)
    __extension__ typedef unsigned __int128 Native;
    const Native p = Native(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    return multiply_in_halves(a, b);
#endif
}

// (high * 2^64 + low) / divisor and its remainder, for high below divisor
// and a divisor with its top bit set: long division in two digits of 32 bits,
// each estimated from the divisor's top digit and corrected at most twice.
constexpr void divide_in_halves(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                std::uint64_t& quotient, std::uint64_t& remainder) noexcept
{
    constexpr std::uint64_t base = std::uint64_t(1) << 32;
    const std::uint64_t d1 = divisor >> 32, d0 = divisor & (base - 1);
    const std::uint64_t n1 = low >> 32, n0 = low & (base - 1);
    std::uint64_t q1 = high / d1;
    std::uint64_t rest = high - q1 * d1;
    while (q1 >= base || q1 * d0 > (rest << 32 | n1)) {
        --q1;
        rest += d1;
        if (rest >= base) break;
    }
    // The partial remainder, below the divisor (the products wrap around alike).
    const std::uint64_t middle = (high << 32 | n1) - q1 * divisor;
    std::uint64_t q0 = middle / d1;
    rest = middle - q0 * d1;
    while (q0 >= base || q0 * d0 > (rest << 32 | n0)) {
        --q0;
        rest += d1;
        if (rest >= base) break;
    }
    remainder = (middle << 32 | n0) - q0 * divisor;
    quotient = q1 << 32 | q0;
}

// (high * 2^64 + low) / divisor and its remainder, for high below divisor
// and a divisor with its top bit set.
constexpr void divide_wide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& quotient,
                           std::uint64_t& remainder) noexcept
{
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        // The processor's own 128-by-64-bit division.
        __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : [d] "r"(divisor), "a"(low), "d"(high));
        return;
    }
#endif
    divide_in_halves(high, low, divisor, quotient, remainder);
}

}  // namespace extended_detail

class PortableExtended {
public:
    // Exponents of the value's leading bit: the largest finite value is just
    // below 2^(kMaxExponent + 1), the smallest normal one 2^kMinExponent and
    // the smallest subnormal one 2^kSubnormalQuantum.
    static constexpr std::int32_t kMaxExponent = 16383;
    static constexpr std::int32_t kMinExponent = -16382;
    static constexpr std::int32_t kSubnormalQuantum = kMinExponent - 63;

    // +0, as a zero-initialised long double would be.
    constexpr PortableExtended() noexcept = default;
    // Doubles and integers up to 64 bits enter exactly.
    constexpr PortableExtended(double value) noexcept;
    template <std::integral I>
    constexpr PortableExtended(I value) noexcept
    {
        if constexpr (std::is_signed_v<I>) {
            set_integer(value < 0, value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value));
        } else {
            set_integer(false, static_cast<std::uint64_t>(value));
        }
    }

    // A long double (a literal such as 0.5L) of whatever format, rounded to
    // 64 bits if it has more.
    PortableExtended(long double value) noexcept;

    // The value of an x87 register's 80 bits: the sign and the biased
    // exponent (15 bits), and the significand with its explicit integer bit.
    // Encodings the processor no longer accepts (unnormals, pseudo-NaNs)
    // read as NaN.
    static constexpr PortableExtended from_x87(std::uint16_t sign_exponent,
                                               std::uint64_t significand) noexcept;
    // The same 80 bits back (a NaN as the processor's default NaN).
    [[nodiscard]] constexpr std::uint16_t x87_sign_exponent() const noexcept;
    [[nodiscard]] constexpr std::uint64_t x87_significand() const noexcept;

    // Neither infinite nor NaN.
    [[nodiscard]] constexpr bool finite() const noexcept { return exponent_ != kInfinityExponent; }

    // Rounded to nearest, ties to even: once, also into the subnormal range;
    // beyond the largest double, an infinity.
    constexpr explicit operator double() const noexcept;
    // Toward zero, as the built-in conversion; for values in [0, 2^64).
    constexpr explicit operator std::uint64_t() const noexcept
    {
        if (!regular() || negative_ || exponent_ < 0) return 0;
        return exponent_ >= 63 ? significand_ : significand_ >> (63 - exponent_);
    }

    MIRADOR_EXTENDED_STEP friend constexpr PortableExtended operator+(PortableExtended a, PortableExtended b) noexcept
    {
        return add(a, b, b.negative_);
    }
    MIRADOR_EXTENDED_STEP friend constexpr PortableExtended operator-(PortableExtended a, PortableExtended b) noexcept
    {
        return add(a, b, !b.negative_);
    }
    friend constexpr PortableExtended operator*(PortableExtended a, PortableExtended b) noexcept;
    friend constexpr PortableExtended operator/(PortableExtended a, PortableExtended b) noexcept;
    friend constexpr PortableExtended operator-(PortableExtended a) noexcept
    {
        a.negative_ = !a.negative_;
        return a;
    }

    // IEEE comparisons: a NaN is unordered, +0 equals -0.
    friend constexpr bool operator==(PortableExtended a, PortableExtended b) noexcept
    {
        if (a.nan() || b.nan()) return false;
        return a.significand_ == b.significand_ && a.exponent_ == b.exponent_ &&
               (a.negative_ == b.negative_ || a.zero());
    }
    friend constexpr bool operator<(PortableExtended a, PortableExtended b) noexcept
    {
        if (a.nan() || b.nan() || (a.zero() && b.zero())) return false;
        if (a.negative_ != b.negative_) return a.negative_;
        return a.negative_ ? b.magnitude_below(a) : a.magnitude_below(b);
    }
    friend constexpr bool operator<=(PortableExtended a, PortableExtended b) noexcept
    {
        return a < b || a == b;
    }
    friend constexpr bool operator>(PortableExtended a, PortableExtended b) noexcept { return b < a; }
    friend constexpr bool operator>=(PortableExtended a, PortableExtended b) noexcept { return b <= a; }

    friend constexpr PortableExtended sqrt(PortableExtended a) noexcept;
    friend constexpr PortableExtended floor(PortableExtended a) noexcept;
    friend constexpr std::int64_t nearest_integer(PortableExtended a) noexcept;
    // The nearest integer, halves to even, where it lies in the 32-bit range
    // (a value in [-2^31 - 1/2, 2^31 - 1/2)); false for any other value,
    // infinities and NaN included.
    friend constexpr bool nearest_int32(PortableExtended a, std::int32_t& result) noexcept;

    // (-1)^negative * magnitude * 2^exponent rounded once to the format,
    // where the lowest bit of a magnitude of 66 bits or more may stand for
    // any non-zero bits below it. Tells whether the result is inexact and
    // whether it is tiny (below the smallest normal value once rounded to
    // 64 bits with an unbounded exponent).
    struct Rounded;
    static constexpr Rounded round(bool negative, extended_detail::Wide magnitude,
                                   std::int64_t exponent) noexcept;

private:
    using Wide = extended_detail::Wide;

    // round() for a magnitude with its top bit set and its leading bit's
    // exponent, inline where the result is normal.
    MIRADOR_EXTENDED_STEP static constexpr PortableExtended round_normalised(bool negative, Wide magnitude,
                                                                   std::int64_t lead) noexcept;

    // A finite non-zero value is significand_ * 2^(exponent_ - 63) with the
    // significand's top bit set, subnormal values included (their exponent
    // is below kMinExponent). The special values have the top bit clear:
    // zero is 0 at kZeroExponent, infinity 0 and NaN 1 at kInfinityExponent,
    // so that (exponent_, significand_) orders magnitudes.
    static constexpr std::int32_t kZeroExponent = kSubnormalQuantum - 1;
    static constexpr std::int32_t kInfinityExponent = kMaxExponent + 1;

    constexpr PortableExtended(bool negative, std::int32_t exponent, std::uint64_t significand) noexcept
        : significand_(significand), exponent_(exponent), negative_(negative)
    {
    }
    // The conversion to double and the rounding of results outside the
    // normal range, out of the way of the usual steps, also get their
    // operands in parts (see special() below).
    [[gnu::noinline]] static constexpr double double_outside_normal(bool negative, std::int32_t exponent,
                                                                    std::uint64_t significand) noexcept
    {
        return PortableExtended(negative, exponent, significand).to_double_outside_normal();
    }
    [[nodiscard]] constexpr double to_double_outside_normal() const noexcept;
    // (Cold rather than never inlined, which GCC does not allow beside
    // constexpr on a declaration before the definition.)
    [[gnu::cold]] static constexpr PortableExtended round_parts(bool negative, std::uint64_t high,
                                                                std::uint64_t low, std::int64_t exponent) noexcept;

    static constexpr PortableExtended infinity(bool negative) noexcept { return {negative, kInfinityExponent, 0}; }
    static constexpr PortableExtended zero(bool negative) noexcept { return {negative, kZeroExponent, 0}; }
    static constexpr PortableExtended nan_value() noexcept { return {true, kInfinityExponent, 1}; }

    [[nodiscard]] constexpr bool regular() const noexcept { return significand_ >> 63 != 0; }
    // Both regular, in one test of the two top bits.
    static constexpr bool both_regular(PortableExtended a, PortableExtended b) noexcept
    {
        return (a.significand_ & b.significand_) >> 63 != 0;
    }
    [[nodiscard]] constexpr bool zero() const noexcept { return significand_ == 0 && exponent_ == kZeroExponent; }
    [[nodiscard]] constexpr bool nan() const noexcept { return significand_ == 1; }
    [[nodiscard]] constexpr bool infinite() const noexcept
    {
        return significand_ == 0 && exponent_ == kInfinityExponent;
    }
    [[nodiscard]] constexpr bool magnitude_below(PortableExtended b) const noexcept
    {
        return exponent_ < b.exponent_ || (exponent_ == b.exponent_ && significand_ < b.significand_);
    }

    constexpr void set_integer(bool negative, std::uint64_t magnitude) noexcept
    {
        negative_ = negative;
        if (magnitude == 0) return;
        const int zeros = std::countl_zero(magnitude);
        exponent_ = 63 - zeros;
        significand_ = magnitude << zeros;
    }

    // a + b when b_negative is b's sign, a - b when it is the opposite.
    MIRADOR_EXTENDED_STEP static constexpr PortableExtended add(PortableExtended a, PortableExtended b,
                                                      bool b_negative) noexcept;
    // The steps with a zero, an infinity or a NaN among the operands, out of
    // the way of the usual ones (b with the sign it has in the step). They
    // get the operands in parts: a structure passed by value goes through
    // memory, and the usual step would store its operands there even where
    // this path is not taken.
    enum class Step { Sum, Product, Quotient };
    MIRADOR_EXTENDED_STEP static constexpr PortableExtended special(Step step, PortableExtended a,
                                                                    PortableExtended b) noexcept
    {
        return special_in_parts(step, a.significand_, a.exponent_, a.negative_, b.significand_, b.exponent_,
                                b.negative_);
    }
    [[gnu::noinline]] static constexpr PortableExtended special_in_parts(Step step, std::uint64_t a_significand,
                                                                         std::int32_t a_exponent, bool a_negative,
                                                                         std::uint64_t b_significand,
                                                                         std::int32_t b_exponent,
                                                                         bool b_negative) noexcept
    {
        const PortableExtended a(a_negative, a_exponent, a_significand), b(b_negative, b_exponent, b_significand);
        switch (step) {
        case Step::Sum: return special_sum(a, b);
        case Step::Product: return special_product(a, b);
        case Step::Quotient: break;
        }
        return special_quotient(a, b);
    }
    static constexpr PortableExtended special_sum(PortableExtended a, PortableExtended b) noexcept
    {
        if (a.nan() || b.nan()) return nan_value();
        if (a.infinite()) return b.infinite() && a.negative_ != b.negative_ ? nan_value() : a;
        if (b.infinite()) return b;
        if (b.zero()) {
            // -0 + -0 is -0; x + 0 is x, +0 for x = +-0 of opposite signs.
            return a.zero() ? zero(a.negative_ && b.negative_) : a;
        }
        return b;
    }
    static constexpr PortableExtended special_product(PortableExtended a, PortableExtended b) noexcept
    {
        const bool negative = a.negative_ != b.negative_;
        if (a.nan() || b.nan()) return nan_value();
        if (a.infinite() || b.infinite()) return a.zero() || b.zero() ? nan_value() : infinity(negative);
        return zero(negative);
    }
    static constexpr PortableExtended special_quotient(PortableExtended a, PortableExtended b) noexcept
    {
        const bool negative = a.negative_ != b.negative_;
        if (a.nan() || b.nan()) return nan_value();
        if (a.infinite()) return b.infinite() ? nan_value() : infinity(negative);
        if (b.infinite()) return zero(negative);
        if (b.zero()) return a.zero() ? nan_value() : infinity(negative);
        return zero(negative);  // 0 / x
    }

    std::uint64_t significand_ = 0;
    std::int32_t exponent_ = kZeroExponent;
    bool negative_ = false;
};

struct PortableExtended::Rounded {
    PortableExtended value;
    bool inexact = false;
    bool tiny = false;
};

constexpr PortableExtended::Rounded PortableExtended::round(bool negative, Wide magnitude,
                                                            std::int64_t exponent) noexcept
{
    const int zeros = extended_detail::leading_zeros(magnitude);
    magnitude <<= zeros;
    // The leading bit's exponent.
    const std::int64_t lead = exponent + 127 - zeros;
    if (lead >= kMinExponent) {
        std::uint64_t kept = static_cast<std::uint64_t>(magnitude >> 64);
        const auto rest = static_cast<std::uint64_t>(magnitude);
        std::int64_t e = lead;
        constexpr std::uint64_t half = std::uint64_t(1) << 63;
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            if (++kept == 0) {
                kept = half;
                ++e;
            }
        }
        if (e > kMaxExponent) return {infinity(negative), true, false};
        return {PortableExtended(negative, static_cast<std::int32_t>(e), kept), rest != 0, false};
    }
    // Below the normal range the result is a multiple of 2^kSubnormalQuantum:
    // magnitude * 2^(lead - 127) in such units, shifted right by `shift`.
    const std::int64_t shift = kSubnormalQuantum - (lead - 127);  // above 64
    std::uint64_t units = 0;
    bool above_half = false, at_half = false, inexact = true;
    if (shift < 128) {
        units = static_cast<std::uint64_t>(magnitude >> shift);
        const Wide rest = magnitude << (128 - shift);
        constexpr Wide half = Wide(1) << 127;
        above_half = rest > half;
        at_half = rest == half;
        inexact = rest != 0;
    } else if (shift == 128) {
        constexpr Wide half = Wide(1) << 127;
        above_half = magnitude > half;
        at_half = magnitude == half;
    }
    if (above_half || (at_half && (units & 1) != 0)) ++units;
    // Tiny unless rounding to 64 bits alone would reach the smallest normal
    // value: then the leading 64 bits are all ones and the rest at least half.
    const bool tiny = !(lead == kMinExponent - 1 && static_cast<std::uint64_t>(magnitude >> 64) == ~std::uint64_t(0) &&
                        static_cast<std::uint64_t>(magnitude) >= std::uint64_t(1) << 63);
    if (units == 0) return {zero(negative), inexact, tiny};
    const int unit_zeros = std::countl_zero(units);
    return {PortableExtended(negative, kSubnormalQuantum + 63 - unit_zeros, units << unit_zeros), inexact, tiny};
}

constexpr PortableExtended PortableExtended::round_parts(bool negative, std::uint64_t high, std::uint64_t low,
                                                        std::int64_t exponent) noexcept
{
    return round(negative, Wide(high, low), exponent).value;
}

MIRADOR_EXTENDED_STEP constexpr PortableExtended PortableExtended::round_normalised(bool negative, Wide magnitude,
                                                             std::int64_t lead) noexcept
{
    if (lead >= kMinExponent && lead < kMaxExponent) [[likely]] {
        auto kept = static_cast<std::uint64_t>(magnitude >> 64);
        const auto rest = static_cast<std::uint64_t>(magnitude);
        constexpr std::uint64_t half = std::uint64_t(1) << 63;
        if (rest > half || (rest == half && (kept & 1) != 0)) {
            if (++kept == 0) {
                kept = half;
                ++lead;
            }
        }
        return {negative, static_cast<std::int32_t>(lead), kept};
    }
    return round_parts(negative, magnitude.high(), magnitude.low(), lead - 127);
}

constexpr PortableExtended::PortableExtended(double value) noexcept
{
    const auto bits = __builtin_bit_cast(std::uint64_t, value);
    negative_ = bits >> 63 != 0;
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    // Every step converts its double operands: the usual case in one test
    // (biased 1 to 0x7fe) and its significand in two instructions, the
    // shift leaving the exponent's lowest bit where the integer bit goes.
    if (static_cast<unsigned>(biased - 1) < 0x7fe) [[likely]] {  // (2^52 + fraction) * 2^(biased - 1075)
        exponent_ = biased - 1023;
        significand_ = bits << 11 | std::uint64_t(1) << 63;
    } else if (biased == 0x7ff) {
        exponent_ = kInfinityExponent;
        significand_ = fraction != 0 ? 1 : 0;
    } else if (fraction != 0) {  // subnormal: fraction * 2^-1074
        const int zeros = std::countl_zero(fraction);
        exponent_ = 63 - zeros - 1074;
        significand_ = fraction << zeros;
    }
}

constexpr PortableExtended PortableExtended::from_x87(std::uint16_t sign_exponent,
                                                      std::uint64_t significand) noexcept
{
    const bool negative = sign_exponent >> 15 != 0;
    const int biased = sign_exponent & 0x7fff;
    const bool integer_bit = significand >> 63 != 0;
    if (biased == 0x7fff) {
        return integer_bit && significand << 1 == 0 ? infinity(negative) : nan_value();
    }
    if (biased == 0) {  // subnormal (or pseudo-denormal): significand * 2^(kMinExponent - 63)
        if (significand == 0) return zero(negative);
        const int zeros = std::countl_zero(significand);
        return {negative, kMinExponent - zeros, significand << zeros};
    }
    if (!integer_bit) return nan_value();
    return {negative, biased - 16383, significand};
}

constexpr std::uint16_t PortableExtended::x87_sign_exponent() const noexcept
{
    const int sign = negative_ ? 0x8000 : 0;
    if (nan()) return 0xffff;
    if (infinite()) return static_cast<std::uint16_t>(sign | 0x7fff);
    if (zero() || exponent_ < kMinExponent) return static_cast<std::uint16_t>(sign);
    return static_cast<std::uint16_t>(sign | (exponent_ + 16383));
}

constexpr std::uint64_t PortableExtended::x87_significand() const noexcept
{
    if (nan()) return 0xc000000000000000;
    if (infinite()) return std::uint64_t(1) << 63;
    if (zero()) return 0;
    if (exponent_ < kMinExponent) return significand_ >> (kMinExponent - exponent_);
    return significand_;
}

constexpr PortableExtended::operator double() const noexcept
{
    // Zero, infinity and NaN lie outside this range of exponents.
    if (exponent_ >= -1022 && exponent_ <= 1023) [[likely]] {
        // A normal double, or the infinity that rounding up reaches: the
        // carry out of the 53 bits runs into the exponent's field.
        std::uint64_t kept = significand_ >> 11;
        const std::uint64_t rest = significand_ & 0x7ff;
        if (rest > 0x400 || (rest == 0x400 && (kept & 1) != 0)) ++kept;
        const std::uint64_t bits = (static_cast<std::uint64_t>(exponent_ + 1022) << 52) + kept;
        return __builtin_bit_cast(double, bits | (negative_ ? std::uint64_t(1) << 63 : 0));
    }
    if (zero()) return negative_ ? -0.0 : 0.0;
    return double_outside_normal(negative_, exponent_, significand_);
}

constexpr double PortableExtended::to_double_outside_normal() const noexcept
{
    if (!regular()) {
        if (nan()) return std::numeric_limits<double>::quiet_NaN();
        if (infinite()) return negative_ ? -std::numeric_limits<double>::infinity()
                                         : std::numeric_limits<double>::infinity();
        return negative_ ? -0.0 : 0.0;
    }
    // The double's last bit: 2^(exponent_ - 52) for a normal double, 2^-1074
    // below; keep the bits above it and round on the rest.
    const int last = exponent_ >= -1022 ? exponent_ - 52 : -1074;
    const int dropped = last - (exponent_ - 63);  // 11 or more
    std::uint64_t kept = 0, rest = 0, half = 0;
    if (dropped < 64) {
        kept = significand_ >> dropped;
        rest = significand_ & ((std::uint64_t(1) << dropped) - 1);
        half = std::uint64_t(1) << (dropped - 1);
    } else if (dropped == 64) {
        rest = significand_;
        half = std::uint64_t(1) << 63;
    } else {  // below half the smallest subnormal double
        rest = 1;
        half = 2;
    }
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    // kept * 2^last, where kept has at most 54 bits: its bits as a double's.
    std::uint64_t bits;
    if (kept == 0) {
        bits = 0;
    } else if (last == -1074 && kept < std::uint64_t(1) << 52) {
        bits = kept;  // subnormal
    } else {
        int e = last + 52;
        if (kept >> 53 != 0) {  // rounded up to the next power of two
            kept >>= 1;
            ++e;
        }
        if (e > 1023) return negative_ ? -std::numeric_limits<double>::infinity()
                                       : std::numeric_limits<double>::infinity();
        bits = static_cast<std::uint64_t>(e + 1023) << 52 | (kept & ((std::uint64_t(1) << 52) - 1));
    }
    return __builtin_bit_cast(double, bits | (negative_ ? std::uint64_t(1) << 63 : 0));
}

MIRADOR_EXTENDED_STEP constexpr PortableExtended PortableExtended::add(PortableExtended a, PortableExtended b, bool b_negative) noexcept
{
    if (!both_regular(a, b)) [[unlikely]] {
        if (b.zero() && a.regular()) return a;
        if (a.zero() && b.regular()) return {b_negative, b.exponent_, b.significand_};
        if (a.zero() && b.zero()) return zero(a.negative_ && b_negative);
        return special(Step::Sum, a, {b_negative, b.exponent_, b.significand_});
    }
    bool negative = a.negative_;
    bool subtract = a.negative_ != b_negative;
    if (a.magnitude_below(b)) {
        const PortableExtended t = a;
        a = b;
        b = t;
        negative = b_negative;
    }
    const int distance = a.exponent_ - b.exponent_;
    // The usual case, in 64-bit words, where the result is normal: b's bits
    // below a's last one are kept whole in `below`, so that the sum is exact
    // before it is rounded.
    if (distance < 64 && (!subtract || distance >= 2) && a.exponent_ > kMinExponent &&
        a.exponent_ < kMaxExponent - 1) [[likely]] {
        constexpr std::uint64_t half = std::uint64_t(1) << 63;
        const std::uint64_t aligned = b.significand_ >> distance;
        const std::uint64_t below = b.significand_ << (63 - distance) << 1;  // 0 for distance 0
        std::uint64_t kept = 0, rest = 0;
        std::int32_t e = a.exponent_;
        if (!subtract) {
            kept = a.significand_ + aligned;
            rest = below;
            if (kept < aligned) {
                // The carry makes 65 bits: the lowest joins the rest. The
                // rest loses nothing to the shift: below is b shifted left
                // by 64 - distance, 1 to 63 bits, so its lowest bit is clear
                // (and below is 0 for distance 0).
                rest = kept << 63 | below >> 1;
                kept = kept >> 1 | half;
                ++e;
            }
        } else {
            // At least 2^62 (distance >= 2): one bit at most to bring up.
            const std::uint64_t high = a.significand_ - aligned - (below != 0 ? 1 : 0);
            const std::uint64_t low = 0 - below;
            kept = high;
            rest = low;
            if (high >> 63 == 0) {
                kept = high << 1 | low >> 63;
                rest = low << 1;
                --e;
            }
        }
        return round_normalised(negative, Wide(kept, rest), e);
    }
    // A difference of magnitudes at most one bit apart, well inside the
    // normal range (a cancellation, as the clipper's differences of nearby
    // coordinates are): exact in 65 bits, and rounded only when it keeps
    // all 65, where the bit dropped is exactly one half.
    if (subtract && distance < 2 && a.exponent_ >= kMinExponent + 64) [[likely]] {
        if (distance == 0) {
            const std::uint64_t difference = a.significand_ - b.significand_;
            if (difference == 0) return zero(false);
            const int zeros = std::countl_zero(difference);
            return {negative, a.exponent_ - zeros, difference << zeros};
        }
        // 2 a - b = 2 t - (b's last bit), in units of 2^(a.exponent_ - 64).
        const std::uint64_t t = a.significand_ - (b.significand_ >> 1);
        std::uint64_t exact = t;  // t units of 2^(a.exponent_ - 63)
        std::int32_t top = a.exponent_;  // the exponent of a leading bit at bit 63
        if ((b.significand_ & 1) != 0) {
            if (t > std::uint64_t(1) << 63) {
                // 65 bits: t - 1 and exactly one half, to even.
                return {negative, a.exponent_, ((t - 1) & 1) != 0 ? t : t - 1};
            }
            exact = 2 * t - 1;  // units of 2^(a.exponent_ - 64)
            top = a.exponent_ - 1;
        }
        const int zeros = std::countl_zero(exact);
        return {negative, top - zeros, exact << zeros};
    }
    // a's significand at bits 125..62, b's aligned below it; bits shifted out
    // past the bottom leave a sticky bit.
    const Wide big = Wide(a.significand_) << 62;
    Wide small = Wide(b.significand_) << 62;
    if (distance >= 128) {
        small = 1;
    } else if (distance > 62) {
        const Wide lost = small << (128 - distance);
        small = small >> distance | (lost != 0 ? 1 : 0);
    } else {
        small >>= distance;
    }
    const Wide sum = subtract ? big - small : big + small;
    if (sum == 0) return zero(false);
    const int zeros = extended_detail::leading_zeros(sum);
    return round_normalised(negative, sum << zeros, std::int64_t(a.exponent_) + 2 - zeros);
}

MIRADOR_EXTENDED_STEP constexpr PortableExtended operator*(PortableExtended a, PortableExtended b) noexcept
{
    using Wide = extended_detail::Wide;
    const bool negative = a.negative_ != b.negative_;
    if (!PortableExtended::both_regular(a, b)) [[unlikely]] {
        if (a.finite() && b.finite()) return PortableExtended::zero(negative);
        return PortableExtended::special(PortableExtended::Step::Product, a, b);
    }
    const Wide product = extended_detail::multiply(a.significand_, b.significand_);
    const std::int64_t exponent = std::int64_t(a.exponent_) + b.exponent_ - 126;
    // The normal case, inline: a product of 127 or 128 bits well inside the range.
    if (exponent > PortableExtended::kMinExponent - 126 && exponent < PortableExtended::kMaxExponent - 128) [[likely]] {
        const int top = static_cast<int>(product.high() >> 63);
        std::uint64_t kept = top != 0 ? product.high() : product.high() << 1 | product.low() >> 63;
        const std::uint64_t rest = top != 0 ? product.low() : product.low() << 1;
        return PortableExtended::round_normalised(negative, Wide(kept, rest), exponent + 126 + top);
    }
    return PortableExtended::round_parts(negative, product.high(), product.low(), exponent);
}

MIRADOR_EXTENDED_STEP constexpr PortableExtended operator/(PortableExtended a, PortableExtended b) noexcept
{
    using Wide = extended_detail::Wide;
    const bool negative = a.negative_ != b.negative_;
    if (!PortableExtended::both_regular(a, b)) [[unlikely]] {
        return PortableExtended::special(PortableExtended::Step::Quotient, a, b);
    }
    // 2^64 a / b has 64 or 65 bits: its top bit (a >= b), then 64 bits of
    // the quotient of what is left, which is below 2^64 b; a further bit from
    // the remainder when the top bit is clear, and the remainder's sticky bit.
    const std::uint64_t divisor = b.significand_;
    const bool top = a.significand_ >= divisor;
    const std::uint64_t high = top ? a.significand_ - divisor : a.significand_;
    std::uint64_t low_quotient = 0, remainder = 0;
    extended_detail::divide_wide(high, 0, divisor, low_quotient, remainder);
    // The quotient's 64 bits, then the next one and whether any is set
    // below it.
    constexpr std::uint64_t half = std::uint64_t(1) << 63;
    std::uint64_t kept = low_quotient;
    bool next = false, sticky = remainder != 0;
    if (top) {
        kept = half | low_quotient >> 1;
        next = (low_quotient & 1) != 0;
    } else {
        // 2 remainder against the divisor, in 65 bits. They are never
        // equal: the quotient would be halfway between two of 64 bits,
        // 2^65 a = (2 q + 1) b, and 2 q + 1, odd and above 2^64, would divide
        // a, below 2^64. So when the next bit is set the bits below it are
        // not all 0, and the sticky bit is the remainder's own.
        next = remainder >= divisor - remainder;
    }
    const std::int64_t lead = std::int64_t(a.exponent_) - b.exponent_ - (top ? 0 : 1);
    return PortableExtended::round_normalised(negative, Wide(kept, (next ? half : 0) | (sticky ? 1 : 0)), lead);
}

constexpr PortableExtended sqrt(PortableExtended a) noexcept
{
    using Wide = extended_detail::Wide;
    if (!a.regular()) [[unlikely]] {
        if (a.nan() || (a.infinite() && a.negative_)) return PortableExtended::nan_value();
        return a;  // +-0 and +infinity
    }
    if (a.negative_) return PortableExtended::nan_value();
    // a = significand * 2^(exponent - 63). With an even power of two beside
    // it, n = significand * 2^63 or 2^64 lies in [2^126, 2^128) and its
    // integer root r in [2^63, 2^64) has the result's 64 bits.
    const bool odd = (a.exponent_ & 1) != 0;
    const Wide n = Wide(a.significand_) << (odd ? 64 : 63);
    // Newton's iteration from above stays above the root and ends on it.
    std::uint64_t r = ~std::uint64_t(0);
    for (;;) {
        // n / r in 65 bits (r has its top bit set).
        const bool above = n.high() >= r;
        std::uint64_t quotient = 0, rest = 0;
        extended_detail::divide_wide(above ? n.high() - r : n.high(), n.low(), r, quotient, rest);
        const Wide next = (Wide(r) + Wide(above ? 1 : 0, quotient)) >> 1;
        if (next >= r) break;
        r = static_cast<std::uint64_t>(next);
    }
    // The root is never halfway between two integers; it is above r + 1/2
    // exactly when n - r^2 > r. Rounding up never carries out of the 64
    // bits: for r = 2^64 - 1 it would need n > r^2 + r = (2^64 - 1) 2^64,
    // the largest n there is.
    const Wide remainder = n - extended_detail::multiply(r, r);
    if (remainder > r) ++r;
    return {false, (a.exponent_ - (odd ? 1 : 0)) / 2, r};
}

constexpr PortableExtended floor(PortableExtended a) noexcept
{
    if (!a.regular() || a.exponent_ >= 63) return a;
    if (a.exponent_ < 0) return a.negative_ ? PortableExtended(-1) : PortableExtended::zero(false);
    const std::uint64_t fraction_mask = ~std::uint64_t(0) >> (a.exponent_ + 1);
    std::uint64_t whole = a.significand_ & ~fraction_mask;
    if (a.negative_ && (a.significand_ & fraction_mask) != 0) {
        // One more in magnitude; a carry out of the top makes the next power of two.
        whole += fraction_mask + 1;
        if (whole == 0) return {true, a.exponent_ + 1, std::uint64_t(1) << 63};
    }
    return {a.negative_, a.exponent_, whole};
}

constexpr std::int64_t nearest_integer(PortableExtended a) noexcept
{
    if (!a.regular() || a.exponent_ < -1) return 0;
    if (a.exponent_ >= 63) return a.negative_ ? std::numeric_limits<std::int64_t>::min() : 0;
    // The bits above the point, and what is below it against one half.
    const int fraction_bits = 63 - a.exponent_;  // 1 to 64
    std::uint64_t whole = fraction_bits == 64 ? 0 : a.significand_ >> fraction_bits;
    const std::uint64_t rest = fraction_bits == 64 ? a.significand_ : a.significand_ << (64 - fraction_bits);
    constexpr std::uint64_t half = std::uint64_t(1) << 63;
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    return a.negative_ ? static_cast<std::int64_t>(0 - whole) : static_cast<std::int64_t>(whole);
}

constexpr bool nearest_int32(PortableExtended a, std::int32_t& result) noexcept
{
    if (a.zero()) {
        result = 0;
        return true;
    }
    // Below 2^32 in magnitude: the nearest integer has at most 33 bits, so
    // its range is told exactly from it.
    if (!a.regular() || a.exponent_ > 31) return false;
    const std::int64_t n = nearest_integer(a);
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
    result = static_cast<std::int32_t>(n);
    return true;
}

// Parses a decimal number as std::from_chars parses one for long double
// ("[-]digits[.digits][e[+-]digits]"), correctly rounded to 64 bits;
// result_out_of_range, leaving `value` as it was, for a magnitude beyond the
// largest finite value or an inexact one below the smallest normal value.
std::from_chars_result from_chars(const char* first, const char* last, PortableExtended& value) noexcept;

}  // namespace mirador

#undef MIRADOR_EXTENDED_STEP

template <>
struct std::numeric_limits<mirador::PortableExtended> {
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
