// SPDX-License-Identifier: MIT
// The numeric model's primitives: rounding at a store and the three faults.
#include "geometry/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>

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
