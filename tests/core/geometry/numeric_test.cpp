// SPDX-License-Identifier: MIT
// The numeric model's primitives: rounding at a store and the three faults.
#include "geometry/numeric.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "fault_expect.h"

namespace mirador {
namespace {

using testing::raises;

TEST(Numeric, LongDoubleIsTheExtendedFormat)
{
    // The next checks rely on this width: with a 53-bit significand, 1 + 2^-63 would already round
    // back to 1.
    EXPECT_EQ(std::numeric_limits<Extended>::digits, 64);
    // 1 + 2^-63 needs all 64 bits of the significand.
    const Extended one = 1;
    EXPECT_NE(one + 0x1p-63L, one);
    EXPECT_EQ(one + 0x1p-64L, one);  // a tie, to even
}

TEST(Numeric, StoreRoundsOnceToNearestEven)
{
    EXPECT_EQ(store(1 + 0x1p-53L), 1.0);                       // tie, to even
    // Doubles just above 1 are 2^-52 apart, so 2^-53 is exactly half a step. The extra 2^-63 is
    // the last bit an extended value near 1 can hold, and it alone sends the result up.
    EXPECT_EQ(store(1 + 0x1p-53L + 0x1p-63L), 1 + 0x1p-52);    // above the tie
    // Halfway between 1 + 2^-52, whose last bit is odd, and 1 + 2 * 2^-52, so this tie goes up
    // where the first one went down.
    EXPECT_EQ(store(1 + 3 * 0x1p-53L), 1 + 2 * 0x1p-52);       // tie, to even
    EXPECT_EQ(store(Extended(DBL_MAX) * 1), DBL_MAX);
    EXPECT_EQ(store(Extended(DBL_MIN) / 4), DBL_MIN / 4);      // underflow is silent
    // Below 2^-1075, half the smallest subnormal double, so it rounds to zero without a fault.
    EXPECT_EQ(store(0x1p-1080L), 0.0);
}

// stored_sum is store(Extended(a) + b) bit for bit, faults included: on
// sums that round twice (exponents 11 to 13 apart, the low bits just past a
// tie), on cancellations, zeros, subnormal operands and results, and sums
// beyond the largest double.
TEST(Numeric, StoredSumIsTheStoredExtendedSum)
{
    std::mt19937_64 rng(2026);
    const auto any = [&rng] {
        const int exponent = [&rng] {
            switch (rng() % 5) {
            case 0: return 1023 + int(rng() % 40) - 20;
            case 1: return int(rng() % 3);        // zero, subnormal, the smallest normal
            case 2: return 2046 - int(rng() % 2);  // the largest
            default: return int(rng() % 2047);
            }
        }();
        const std::uint64_t bits = (rng() & 0x800fffffffffffffu) | std::uint64_t(exponent) << 52;
        return std::bit_cast<double>(bits);
    };
    const auto outcome = [](auto sum) -> std::pair<std::uint64_t, int> {
        try {
            return {std::bit_cast<std::uint64_t>(sum()), -1};
        } catch (const FloatFault& fault) {
            return {0, static_cast<int>(fault.kind())};
        }
    };
    int differences = 0;
    for (int i = 0; i < 400000 && differences < 5; ++i) {
        const double a = any();
        double b = any();
        if (i % 3 == 0) {
            // b near a, 0 to 13 binary places below it, either sign, last bits changed.
            b = std::ldexp(a, -int(rng() % 14)) * (rng() % 2 != 0 ? 1 : -1);
            b = std::bit_cast<double>(std::bit_cast<std::uint64_t>(b) ^ (rng() & 0xfff));
        }
        if (!std::isfinite(b)) continue;
        const auto fast = outcome([&] { return stored_sum(a, b); });
        const auto extended = outcome([&] { return store(Extended(a) + b); });
        if (fast != extended) {
            ++differences;
            ADD_FAILURE() << std::hexfloat << a << " + " << b;
        }
    }
    // Exponents 12 apart: 1 + 2^-12 + 2^-53 + 2^-64 is a tie in 64 bits, to
    // the even 1 + 2^-12 + 2^-53, and that a tie in 53, to 1 + 2^-12; the
    // double sum, rounded once, is 2^-52 more.
    EXPECT_EQ(stored_sum(1, 0x1p-12 + 0x1p-53 + 0x1p-64), 1 + 0x1p-12);
    EXPECT_TRUE(raises(FaultKind::Overflow, [] { (void)stored_sum(DBL_MAX, DBL_MAX / 2); }));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored_sum(-0.0, -0.0)), std::bit_cast<std::uint64_t>(-0.0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored_sum(0.5, -0.5)), std::bit_cast<std::uint64_t>(0.0));
}

// stored_quotient is store(Extended(a) / b) bit for bit, faults included:
// on quotients of every range, exact ones, powers of two, and the quotients
// that round twice (their extended quotient a midpoint between doubles),
// which a sample of this size holds by the hundred.
TEST(Numeric, StoredQuotientIsTheStoredExtendedQuotient)
{
    std::mt19937_64 rng(2027);
    const auto any = [&rng] {
        const int exponent = [&rng] {
            switch (rng() % 6) {
            case 0: return 1023 + int(rng() % 40) - 20;
            case 1: return int(rng() % 3);        // zero, subnormal, the smallest normal
            case 2: return 2046 - int(rng() % 2);  // the largest
            case 3: return 1023;                   // [1, 2)
            default: return int(rng() % 2047);
            }
        }();
        std::uint64_t fraction = rng() & 0x800fffffffffffffu;
        if (rng() % 8 == 0) fraction &= ~std::uint64_t(0) << (rng() % 53);  // few bits: exact quotients
        return std::bit_cast<double>(fraction | std::uint64_t(exponent) << 52);
    };
    const auto outcome = [](auto quotient) -> std::pair<std::uint64_t, int> {
        try {
            return {std::bit_cast<std::uint64_t>(quotient()), -1};
        } catch (const FloatFault& fault) {
            return {0, static_cast<int>(fault.kind())};
        }
    };
    int differences = 0, rounded_twice = 0;
    for (int i = 0; i < 1000000 && differences < 5; ++i) {
        const double a = any();
        const double b = any();
        if (b == 0) continue;
        const auto fast = outcome([&] { return stored_quotient(a, b); });
        const auto extended = outcome([&] { return store(Extended(a) / b); });
        if (fast != extended) {
            ++differences;
            ADD_FAILURE() << std::hexfloat << a << " / " << b;
        }
        if (extended.second < 0 && std::bit_cast<double>(extended.first) != a / b) ++rounded_twice;
    }
    EXPECT_GT(rounded_twice, 100);
    EXPECT_TRUE(raises(FaultKind::Overflow, [] { (void)stored_quotient(DBL_MAX, 0.5); }));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(stored_quotient(-0.0, 3)), std::bit_cast<std::uint64_t>(-0.0));
}

TEST(Numeric, Faults)
{
    EXPECT_STREQ(FloatFault(FaultKind::InvalidOperation).what(), "Invalid floating point operation");
    EXPECT_STREQ(FloatFault(FaultKind::DivisionByZero).what(), "Floating point division by zero");
    EXPECT_STREQ(FloatFault(FaultKind::Overflow).what(), "Floating point overflow");

    EXPECT_TRUE(raises(FaultKind::Overflow, [] { (void)store(Extended(DBL_MAX) * 2); }));
    // Just above the largest double, but below the rounding threshold.
    EXPECT_EQ(store(Extended(DBL_MAX) + 0x1p969L), DBL_MAX);
    // The last step below 2^1024 is 2^971, so adding 2^970 makes a tie. The even neighbour is
    // 2^1024, which no double holds.
    EXPECT_TRUE(raises(FaultKind::Overflow, [] { (void)store(Extended(DBL_MAX) + 0x1p970L); }));
    EXPECT_TRUE(raises(FaultKind::Overflow, [] { (void)store(-Extended(DBL_MAX) * 2); }));
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)divide(0, 0); }));
    // A zero numerator of either sign gives the invalid fault; a nonzero one over zero gives
    // division by zero.
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)divide(-0.0, 0); }));
    EXPECT_TRUE(raises(FaultKind::DivisionByZero, [] { (void)divide(1, 0); }));
    EXPECT_TRUE(raises(FaultKind::DivisionByZero, [] { (void)divide(-1e-300, -0.0); }));
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)square_root(-1); }));
}

TEST(Numeric, RoundToInt32)
{
    struct Case {
        Extended value;
        std::int32_t expected;
    };
    // 0.5 + 2^-64 is the next extended value after 0.5. Passing through double first would make it
    // 0.5 and give 0 instead of 1.
    const Case cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2},
        {200.5L, 200}, {201.5L, 202}, {0.5L + 0x1p-64L, 1},
        {2147483647.0L, 2147483647}, {2147483647.4L, 2147483647},
        {-2147483648.0L, -2147483647 - 1}, {-2147483648.5L, -2147483647 - 1},
    };
    // The message narrows to double, so that case prints as 0.5.
    for (const Case& c : cases) EXPECT_EQ(round_to_int32(c.value), c.expected) << double(c.value);

    // The limits are lopsided because ties go to even: 2147483647.5 rounds to 2147483648, out of
    // range, while -2147483648.5 above rounds to -2147483648, which fits.
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)round_to_int32(2147483647.5L); }));
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)round_to_int32(-2147483649.0L); }));
    EXPECT_TRUE(raises(FaultKind::InvalidOperation, [] { (void)round_to_int32(1e30L); }));
}

}  // namespace
}  // namespace mirador
