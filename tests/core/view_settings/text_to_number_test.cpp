// SPDX-License-Identifier: MIT
// Field texts to numbers: what is accepted, what is rejected with which
// message, and the correctly rounded result.
#include "view_settings/text_to_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include <cfloat>
#include <cmath>
#include <string>

#include "fault_expect.h"

namespace mirador {
namespace {

struct Accepted {
    const char* text;
    double value;
};

TEST(TextToNumber, Accepted)
{
    const Accepted cases[] = {
        {"12", 12},
        {"  12  ", 12},
        {"+.5", 0.5},
        {"1E2", 100},
        {"1e+2", 100},
        {"-1e-2", -0.01},
        {".", 0},
        {"5.", 5},
        {"-29", -29},
        {"28.28", 28.28},
        {"2e", 2},
        {"2e+", 2},
        {"2E-", 2},
        {"0.1", 0.1},
        {"000000000000000000000000000001", 1},
    };
    for (const Accepted& c : cases) EXPECT_EQ(text_to_number(c.text, "."), c.value) << c.text;
    EXPECT_TRUE(std::signbit(text_to_number("-0", ".")));
    EXPECT_TRUE(std::signbit(text_to_number("-.", ".")));
    // Correctly rounded, however many digits.
    EXPECT_EQ(text_to_number("0.1000000000000000055511151231257827021181583404541015625", "."), 0.1);
    EXPECT_EQ(text_to_number("9007199254740993", "."), 9007199254740992.0);  // tie, to even
    EXPECT_EQ(text_to_number("9007199254740993.0000000000000000000001", "."), 9007199254740994.0);
    EXPECT_EQ(text_to_number("179769313486231570e291", "."), DBL_MAX);
    EXPECT_EQ(text_to_number("4.9406564584124654e-324", "."), 0x1p-1074);
    EXPECT_EQ(text_to_number("1e-400", "."), 0.0);
    EXPECT_EQ(text_to_number("0e499", "."), 0.0);
    // The exponent's digits are taken until it reaches 500 (here 999, with a
    // leading zero); the fraction's 800 digits bring the value back into range.
    EXPECT_EQ(text_to_number("0." + std::string(799, '0') + "1e0999", "."), 1e199);
    // An exponent of exactly 500 is read whole; 4999 zeros bring 1e500 back
    // to 1e-4500, below the double range.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(text_to_number("0." + std::string(4999, '0') + "1e500", ".")),
              std::bit_cast<std::uint64_t>(0.0));
}

TEST(TextToNumber, AFurtherExponentDigitAfter500Rejects)
{
    // In range once read (the value would be 1), but the exponent reached 500
    // before its last digit.
    const std::string text = "0." + std::string(4999, '0') + "1e5000";
    EXPECT_THROW((void)text_to_number(text, "."), ConversionError);
    EXPECT_THROW((void)text_to_number("1e5000", "."), ConversionError);
}

TEST(TextToNumber, OtherSeparators)
{
    EXPECT_EQ(text_to_number("1,5", ","), 1.5);
    EXPECT_EQ(text_to_number(",", ","), 0);
    EXPECT_EQ(text_to_number("1\u066b5", "\u066b"), 1.5);
    EXPECT_THROW(text_to_number("1.5", ","), ConversionError);
    EXPECT_THROW(text_to_number("28.28", ","), ConversionError);
}

TEST(TextToNumber, Rejected)
{
    const char* cases[] = {
        "", " ", "   ", "-", "+", "1,5", "1.5.", "1..5", "1 000", "1\t", "\t1", "abc",
        "1e5000", "1e05000", "e5", "-e5", "1x", "1e5e5", "0x10", "1e+-5", "+-1", "1 e5",
        "1e50000000000000000000000",
        // Beyond the extended range through the digits or the exponent.
        "1e4999", "12345678901234567890e4930",
        // Just beyond the largest extended value, 1.18973149535723176502e4932.
        "1.19e4932", "11897315e4925", "0.0119e4934",
    };
    for (const char* text : cases) {
        try {
            text_to_number(text, ".");
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid floating point value");
        }
    }
}

TEST(TextToNumber, BeyondTheDoubleRangeIsAnOverflow)
{
    for (const char* text : {"1e400", "-1e400", "1e0500", "1e4931", "179769313486231581e291", "1.18e4932",
                             "9.9999e4931", "99999e4927", "1189731495357231765e4914"}) {
        EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { (void)text_to_number(text, "."); }))
            << text;
    }
}

}  // namespace
}  // namespace mirador
