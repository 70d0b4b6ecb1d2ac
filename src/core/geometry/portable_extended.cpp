// SPDX-License-Identifier: MIT
#include "geometry/portable_extended.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mirador {

namespace {

using extended_detail::Wide;

// Significant digits beyond this many change no rounding: the exact decimal
// expansion of every value of the format, and of every point halfway between
// two neighbours, has fewer (at most about 11,520, near the subnormal range).
// Further digits, all zero or not, count as one non-zero digit after the last
// kept one.
constexpr std::size_t kMaxDigits = 12000;
// Decimal exponents of a leading digit beyond which the result overflows or
// rounds to zero: the largest finite value is about 1.19e4932, half the
// smallest subnormal one about 1.82e-4951.
constexpr std::int64_t kMaxLeading = 4932;
constexpr std::int64_t kMinLeading = -4951;

// A non-negative integer of up to kLimbs 32-bit limbs, least significant
// first: enough for the kept digits times 2^68, and for 5 to the power of
// any decimal exponent that reaches the exact conversion, times 2^68.
class Natural {
public:
    static constexpr std::size_t kLimbs = 1300;

    void multiply_add(std::uint32_t factor, std::uint32_t addend) noexcept
    {
        std::uint64_t carry = addend;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t t = std::uint64_t(limb_[i]) * factor + carry;
            limb_[i] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
    }

    // Times 5^n.
    void multiply_by_power_of_five(std::int64_t n) noexcept
    {
        constexpr std::uint32_t kFiveTo13 = 1220703125;
        for (; n >= 13; n -= 13) multiply_add(kFiveTo13, 0);
        std::uint32_t rest = 1;
        for (; n > 0; --n) rest *= 5;
        multiply_add(rest, 0);
    }

    [[nodiscard]] std::int64_t bit_length() const noexcept
    {
        if (size_ == 0) return 0;
        return std::int64_t(size_ - 1) * 32 + (32 - std::countl_zero(limb_[size_ - 1]));
    }

    void shift_left(std::int64_t bits) noexcept
    {
        if (size_ == 0 || bits == 0) return;
        const auto limbs = static_cast<std::size_t>(bits / 32);
        const int rest = static_cast<int>(bits % 32);
        std::size_t top = size_ + limbs;
        limb_[top] = 0;
        for (std::size_t i = size_; i-- > 0;) {
            const std::uint64_t t = std::uint64_t(limb_[i]) << rest;
            limb_[i + limbs + 1] |= static_cast<std::uint32_t>(t >> 32);
            limb_[i + limbs] = static_cast<std::uint32_t>(t);
        }
        std::fill(limb_, limb_ + limbs, 0u);
        size_ = top + 1;
        trim();
    }

    void shift_right_one() noexcept
    {
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint32_t above = i + 1 < size_ ? limb_[i + 1] : 0;
            limb_[i] = limb_[i] >> 1 | above << 31;
        }
        trim();
    }

    // 1, 0 or -1 as *this is above, equal to or below other.
    [[nodiscard]] int compare(const Natural& other) const noexcept
    {
        if (size_ != other.size_) return size_ > other.size_ ? 1 : -1;
        for (std::size_t i = size_; i-- > 0;) {
            if (limb_[i] != other.limb_[i]) return limb_[i] > other.limb_[i] ? 1 : -1;
        }
        return 0;
    }

    // *this - other, for other not above *this.
    void subtract(const Natural& other) noexcept
    {
        std::uint32_t borrow = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t sub = std::uint64_t(i < other.size_ ? other.limb_[i] : 0) + borrow;
            borrow = limb_[i] < sub ? 1 : 0;
            limb_[i] = static_cast<std::uint32_t>(limb_[i] - sub);
        }
        trim();
    }

    [[nodiscard]] bool is_zero() const noexcept { return size_ == 0; }

    // The top 128 bits (all bits if there are fewer) with a sticky lowest
    // bit for any non-zero bit below them, and the power of two they stand
    // for.
    void top_bits(Wide& bits, std::int64_t& exponent) const noexcept
    {
        const std::int64_t length = bit_length();
        const std::int64_t drop = std::max<std::int64_t>(length - 128, 0);
        bits = 0;
        bool sticky = false;
        for (std::size_t i = size_; i-- > 0;) {
            const std::int64_t low = std::int64_t(i) * 32;  // the limb's lowest bit
            for (int b = 31; b >= 0; --b) {
                if (low + b >= drop) {
                    bits = bits << 1 | ((limb_[i] >> b) & 1);
                } else if ((limb_[i] >> b & 1) != 0) {
                    sticky = true;
                }
            }
        }
        if (sticky) bits |= 1;
        exponent = drop;
    }

private:
    void trim() noexcept
    {
        while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
    }

    std::uint32_t limb_[kLimbs + 2];
    std::size_t size_ = 0;
};

// The nearest value of the format to (-1)^negative * digits * 10^exponent,
// for digits without leading or trailing zeros and at most kMaxDigits + 1
// long, the leading digit between 10^kMinLeading and 10^kMaxLeading.
PortableExtended::Rounded convert(bool negative, const char* digits, std::size_t count, std::int64_t exponent) noexcept
{
    Natural n;
    for (std::size_t i = 0; i < count;) {
        std::uint32_t chunk = 0, scale = 1;
        for (int j = 0; j < 9 && i < count; ++j, ++i) {
            chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
            scale *= 10;
        }
        n.multiply_add(scale, chunk);
    }
    Wide bits = 0;
    std::int64_t power = 0;
    if (exponent >= 0) {  // n * 5^e * 2^e, an integer
        n.multiply_by_power_of_five(exponent);
        n.top_bits(bits, power);
        return PortableExtended::round(negative, bits, power + exponent);
    }
    // n / 5^-e * 2^e: 69 bits of the quotient n * 2^s / 5^-e, the remainder
    // as the sticky bit.
    Natural divisor;
    divisor.multiply_add(1, 1);
    divisor.multiply_by_power_of_five(-exponent);
    const std::int64_t s = divisor.bit_length() - n.bit_length() + 67;
    if (s >= 0) {
        n.shift_left(s);
    } else {
        divisor.shift_left(-s);
    }
    divisor.shift_left(68);
    Wide quotient = 0;
    for (int i = 68; i >= 0; --i) {
        quotient <<= 1;
        if (n.compare(divisor) >= 0) {
            n.subtract(divisor);
            quotient |= 1;
        }
        divisor.shift_right_one();
    }
    if (!n.is_zero()) quotient |= 1;
    return PortableExtended::round(negative, quotient, exponent - s);
}

}  // namespace

PortableExtended::PortableExtended(long double value) noexcept
{
    if (std::isnan(value)) {
        *this = nan_value();
        return;
    }
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        *this = infinity(negative);
        return;
    }
    if (value == 0) {
        *this = zero(negative);
        return;
    }
    // |value| = fraction * 2^exponent with fraction in [1/2, 1): its first 128
    // bits, 64 at a time (each step exact in the format), and a sticky bit for
    // any further ones.
    int exponent = 0;
    long double fraction = std::frexp(std::fabs(value), &exponent);
    Wide magnitude = 0;
    for (int half = 0; half < 2; ++half) {
        fraction = std::ldexp(fraction, 64);
        const long double whole = std::floor(fraction);
        magnitude = magnitude << 64 | static_cast<std::uint64_t>(whole);
        fraction -= whole;
    }
    if (fraction != 0) magnitude |= 1;
    *this = round(negative, magnitude, std::int64_t(exponent) - 128).value;
}

std::from_chars_result from_chars(const char* first, const char* last, PortableExtended& value) noexcept
{
    // [-]digits[.digits][e[+-]digits], the exponent's part only if complete.
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* whole = p;
    while (p != last && is_digit(*p)) ++p;
    const char* whole_end = p;
    const char* fraction = p;
    const char* fraction_end = p;
    if (p != last && *p == '.') {
        fraction = ++p;
        while (p != last && is_digit(*p)) ++p;
        fraction_end = p;
    }
    if (whole == whole_end && fraction == fraction_end) return {first, std::errc::invalid_argument};
    std::int64_t written = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool minus = false;
        if (q != last && (*q == '+' || *q == '-')) minus = *q++ == '-';
        if (q != last && is_digit(*q)) {
            for (; q != last && is_digit(*q); ++q) {
                written = std::min<std::int64_t>(written * 10 + (*q - '0'), std::int64_t(1) << 40);
            }
            if (minus) written = -written;
            p = q;
        }
    }
    // The significant digits, from the first non-zero one to the last, with
    // the decimal exponent of the last.
    char digits[kMaxDigits + 1];
    std::size_t count = 0, zeros = 0;
    bool more = false;
    std::int64_t exponent = written - (fraction_end - fraction);
    const auto take = [&](const char* from, const char* to) {
        for (const char* c = from; c != to; ++c) {
            if (*c == '0') {
                if (count != 0) ++zeros;
                continue;
            }
            // Zeros before a non-zero digit are significant.
            for (; zeros > 0; --zeros) {
                if (count < kMaxDigits) digits[count++] = '0';
                else ++exponent;
            }
            if (count < kMaxDigits) digits[count++] = *c;
            else {
                ++exponent;
                more = true;
            }
        }
    };
    take(whole, whole_end);
    take(fraction, fraction_end);
    exponent += static_cast<std::int64_t>(zeros);  // trailing zeros
    if (count == 0) {
        value = negative ? -PortableExtended(0) : PortableExtended(0);
        return {p, std::errc{}};
    }
    if (more) {  // the dropped digits as one non-zero digit below the kept ones
        digits[count++] = '1';
        --exponent;
    }
    const std::int64_t leading = exponent + static_cast<std::int64_t>(count) - 1;
    if (leading > kMaxLeading || leading < kMinLeading) return {p, std::errc::result_out_of_range};
    const PortableExtended::Rounded r = convert(negative, digits, count, exponent);
    // As the C library's strtold: out of range when the result overflows, or
    // when it is tiny and inexact.
    if (!r.value.finite() || (r.tiny && r.inexact)) {
        return {p, std::errc::result_out_of_range};
    }
    value = r.value;
    return {p, std::errc{}};
}

}  // namespace mirador
