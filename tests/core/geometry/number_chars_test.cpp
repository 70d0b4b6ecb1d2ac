// SPDX-License-Identifier: MIT
// The texts of doubles, in every build: a table of the forms' edges, and
// texts that read back as the value they were written from. Where the
// standard library has floating-point to_chars and from_chars and {fmt} is
// at hand, a generated check proves the {fmt} texts (what the browser's
// build writes) equal the standard library's on 300,000 doubles.
#include "geometry/number_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#if MIRADOR_NUMBER_CHARS_FMT_CHECK
#include "geometry/number_chars_fmt.h"
#endif

namespace mirador {
namespace {

TEST(NumberChars, ShortestTable)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "-0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {28.28, "28.28"},
        {0.1, "0.1"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},              // shorter with its exponent
        {0.00015, "0.00015"},           // a tie goes to the plain form
        {1.5e-7, "1.5e-07"},
        {1e15, "1e+15"},
        {1234567, "1234567"},
        {1e5, "1e+05"},                 // 5 characters against 6
        {38991290278192087040.0, "38991290278192087040"},  // plain and whole: exact digits
        {1e4, "10000"},                 // 5 against 5: a tie goes to the plain form
        {123456789012345680.0, "123456789012345680"},
        {1e21, "1e+21"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {-1e-300, "-1e-300"},
        {20.01, "20.01"},
    };
    for (const Case& c : cases) EXPECT_EQ(shortest_chars(c.value), c.text) << c.text;
}

TEST(NumberChars, HexAndWholeTable)
{
    EXPECT_EQ(hex_chars(1), "1p+0");
    EXPECT_EQ(hex_chars(3), "1.8p+1");
    EXPECT_EQ(hex_chars(0.1), "1.999999999999ap-4");
    EXPECT_EQ(hex_chars(0), "0p+0");
    EXPECT_EQ(hex_chars(-0.0), "-0p+0");
    EXPECT_EQ(hex_chars(5e-324), "0.0000000000001p-1022");
    EXPECT_EQ(hex_chars(2.2250738585072009e-308), "0.fffffffffffffp-1022");
    EXPECT_EQ(hex_chars(DBL_MAX), "1.fffffffffffffp+1023");

    EXPECT_EQ(whole_chars(0x1p53), "9007199254740992");
    EXPECT_EQ(whole_chars(1e22), "10000000000000000000000");
    EXPECT_EQ(whole_chars(1e23), "99999999999999991611392");
    EXPECT_EQ(whole_chars(DBL_MAX).size(), 309u);
    EXPECT_EQ(whole_chars(DBL_MAX).substr(0, 17), "17976931348623157");
}

TEST(NumberChars, FromCharsTable)
{
    struct Case {
        const char* text;
        double value;
        bool out_of_range;
    };
    const Case cases[] = {
        {"28.28", 28.28, false},
        {"-0", -0.0, false},
        {"2828e-2", 28.28, false},
        {"17976931348623157e292", DBL_MAX, false},
        {"17976931348623159e292", 0, true},         // rounds to infinity
        {"1e400", 0, true},
        {"4e-320", 4e-320, false},                  // subnormal: kept
        {"2.4703282292062328e-324", 5e-324, false}, // just above half the smallest: up
        {"2.4703282292062327e-324", 0, true},       // just below: to zero
        {"1e-400", 0, true},
        {"9007199254740993", 9007199254740992.0, false},  // a tie to even
        {"9007199254740995", 9007199254740996.0, false},
    };
    for (const Case& c : cases) {
        const ParsedDouble parsed = double_from_chars(c.text);
        EXPECT_EQ(parsed.ec == std::errc::result_out_of_range, c.out_of_range) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.value), std::bit_cast<std::uint64_t>(c.value)) << c.text;
    }
}

// Doubles of every kind: random bit patterns (every exponent, subnormals),
// short decimals, whole numbers and their neighbours.
double generated(std::mt19937_64& random, int i)
{
    switch (i % 4) {
    case 0: {
        double v;
        do v = std::bit_cast<double>(random()); while (!std::isfinite(v));
        return v;
    }
    case 1: return static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 100;
    case 2: {
        // Drawn one after the other: the order of a call's arguments differs
        // between compilers.
        const auto significand = static_cast<double>(random() >> 11);
        return std::ldexp(significand, static_cast<int>(random() % 200) - 100);
    }
    default: return std::nextafter(static_cast<double>(random() % 100000), 1e300);
    }
}

TEST(NumberChars, TextsReadBack)
{
    std::mt19937_64 random(24);
    for (int i = 0; i < 20000; ++i) {
        const double v = generated(random, i);
        const ParsedDouble parsed = double_from_chars(shortest_chars(v));
        ASSERT_EQ(parsed.ec, std::errc{}) << shortest_chars(v);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(parsed.value), std::bit_cast<std::uint64_t>(v))
            << shortest_chars(v);
    }
}

// Every build writes the same texts and reads the same values for the same
// generated doubles: their digest is one constant, here and in the
// browser's build, whose texts come from {fmt} and strtod.
TEST(NumberChars, GeneratedTextsHaveOneDigestInEveryBuild)
{
    std::uint64_t digest = 0xcbf29ce484222325u;  // FNV-1a
    const auto add = [&digest](const std::string& text) {
        for (const char c : text) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
        digest = (digest ^ 0xff) * 0x100000001b3u;
    };
    std::mt19937_64 random(0x5eed);
    for (int i = 0; i < 100000; ++i) {
        const double v = generated(random, i);
        const std::string text = shortest_chars(v);
        add(text);
        add(hex_chars(std::fabs(v)));
        if (std::fabs(v) >= 0x1p53) add(whole_chars(std::fabs(v)));
        // A decimal text near the value, with digits beyond its shortest ones.
        const ParsedDouble parsed =
            double_from_chars(text.find('e') == std::string::npos ? text + "1e-3" : text);
        add(std::to_string(std::bit_cast<std::uint64_t>(parsed.value)) + (parsed.ec == std::errc{} ? "" : "!"));
    }
    EXPECT_EQ(digest, 628536177665369739u);
}

#if MIRADOR_NUMBER_CHARS_FMT_CHECK
TEST(NumberChars, FmtTextsEqualTheStandardLibrarys)
{
    std::mt19937_64 random(2024);
    for (int i = 0; i < 300000; ++i) {
        const double v = generated(random, i);
        ASSERT_EQ(fmt_chars::shortest(v), shortest_chars(v)) << std::bit_cast<std::uint64_t>(v);
        ASSERT_EQ(fmt_chars::hex(std::fabs(v)), hex_chars(std::fabs(v)));
        if (i % 8 == 0) {
            const double whole = std::fabs(v) >= 0x1p53 ? std::fabs(v) : std::ldexp(std::fabs(v) + 1, 60);
            ASSERT_EQ(fmt_chars::whole(whole), whole_chars(whole));
        }
        // Decimal texts near v: its own digits, one more digit, one fewer.
        const std::string text = shortest_chars(v);
        for (const std::string& t : {text, text + "7", text.substr(0, text.size() - 1)}) {
            if (t.empty() || t.back() == 'e' || t.back() == '-' || t.back() == '+' || t.back() == '.') continue;
            const std::string form = t.find('e') == std::string::npos ? t + "e0" : t;
            const ParsedDouble a = fmt_chars::from_text(form);
            const ParsedDouble b = double_from_chars(form);
            ASSERT_EQ(a.ec, b.ec) << form;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(a.value), std::bit_cast<std::uint64_t>(b.value)) << form;
        }
    }
}
#endif

}  // namespace
}  // namespace mirador
