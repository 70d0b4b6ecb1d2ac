// SPDX-License-Identifier: MIT
// Number texts: one decimal, exact halves away from zero, no "-0.0".
#include "view_settings/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace mirador {
namespace {

// Pins the text that format_number gives for doubles from the smallest subnormal to the largest
// finite value. The table compares whole texts written with a point, the largest double is checked
// by its length and its two ends, and the last test varies the separator.
TEST(FormatNumber, Table)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.0"},
        {-0.0, "0.0"},
        {-0.04, "0.0"},
        {-0.05, "-0.1"},             // the double lies just above -0.05 in magnitude
        {0.05, "0.1"},
        {0.25, "0.3"},               // an exact half goes away from zero
        {1.25, "1.3"},
        {-0.75, "-0.8"},
        {2.5, "2.5"},
        {0.35, "0.3"},               // the double is 0.34999...: no tie
        {0.45, "0.5"},               // the double is 0.45000...01
        {8, "8.0"},
        {54, "54.0"},
        {-24, "-24.0"},
        {17, "17.0"},
        {28.284271247461902, "28.3"},
        {-32000, "-32000.0"},
        {64000, "64000.0"},
        {31999, "31999.0"},
        {9.95, "9.9"},               // 9.949999...
        {9.96, "10.0"},
        {123456789.25, "123456789.3"},
        {0x1p51 + 0.5, "2251799813685248.5"},
        {0x1p52 + 1, "4503599627370497.0"},
        {0x1p53 - 1, "9007199254740991.0"},
        {0x1p53, "9007199254740992.0"},
        {1e18, "1000000000000000000.0"},
        {-1e20, "-100000000000000000000.0"},
        {1e23, "99999999999999991611392.0"},
        {DBL_MIN, "0.0"},
        {0x1p-1074, "0.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_number(c.value, "."), c.text) << c.value;
}

TEST(FormatNumber, LargestDoubleInFull)
{
    const std::string text = format_number(-DBL_MAX, ",");
    // One sign, 309 integer digits, the separator and one decimal: 312 characters.
    EXPECT_EQ(text.size(), 1 + 309 + 2u);
    EXPECT_EQ(text.substr(0, 18), "-17976931348623157");
    // The last two integer digits, the separator and the decimal. Digits far beyond the 17
    // significant ones must come from the exact binary value, not from zero padding.
    EXPECT_EQ(text.substr(text.size() - 4), "68,0");
}

TEST(FormatNumber, UsesTheGivenSeparator)
{
    EXPECT_EQ(format_number(1.25, ","), "1,3");
    EXPECT_EQ(format_number(-0.0, ","), "0,0");
    // U+066B takes more than one byte in UTF-8, so the separator must be inserted as a string, not
    // as a single char.
    EXPECT_EQ(format_number(1e18, "\u066b"), "1000000000000000000\u066b0");
}

}  // namespace
}  // namespace mirador
