// SPDX-License-Identifier: MIT
// The sine and cosine of degrees: exact at the quarter turns, within an
// ulp everywhere, and the same bits in every build.
#include "geometry/degrees.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fault_expect.h"

namespace mirador {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(SineCosineDegrees, ExactAtQuarterTurnsAndTheirHalvesOfSixty)
{
    struct Case {
        double degrees, sine, cosine;
    };
    const Case cases[] = {
        {0, 0, 1},      {-0.0, 0, 1},    {90, 1, 0},    {180, 0, -1},  {270, -1, 0},
        {360, 0, 1},    {-90, -1, 0},    {-180, 0, -1}, {450, 1, 0},   {-720, 0, 1},
        {1e6 * 360, 0, 1},  // a whole number of turns, however many
        {30, 0.5, std::sqrt(3.0) / 2}, {150, 0.5, -std::sqrt(3.0) / 2}, {-60, -std::sqrt(3.0) / 2, 0.5},
    };
    for (const Case& c : cases) {
        const SineCosine sc = sine_cosine_degrees(c.degrees);
        // Bits, so that no -0 comes out of a half turn.
        EXPECT_EQ(bits(sc.sine), bits(c.sine)) << c.degrees;
        EXPECT_EQ(bits(sc.cosine), bits(c.cosine)) << c.degrees;
    }
}

// The same bits in the x87 build and the portable one: both run this table.
TEST(SineCosineDegrees, SameBitsInEveryBuild)
{
    struct Case {
        double degrees, sine, cosine;
    };
    const Case cases[] = {
        {1, 0x1.1df0b2b89dd1ep-6, 0x1.ffec097f5af8ap-1},
        {12.345, 0x1.b5db903e1c95p-3, 0x1.f429590fe535ep-1},
        {45, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-1},
        {89, 0x1.ffec097f5af8ap-1, 0x1.1df0b2b89dd1ep-6},
        {-135, -0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-1},
        {1e6, -0x1.f838b8c811c17p-1, 0x1.63a1a7e0b738ap-3},
        {0.5, 0x1.1df37c4954c21p-7, 0x1.fffb02599c9cdp-1},
        {1e-300, 0x1.7f00f350a8dddp-1003, 1},
    };
    for (const Case& c : cases) {
        const SineCosine sc = sine_cosine_degrees(c.degrees);
        EXPECT_EQ(bits(sc.sine), bits(c.sine)) << std::hexfloat << c.degrees << " " << sc.sine;
        EXPECT_EQ(bits(sc.cosine), bits(c.cosine)) << std::hexfloat << c.degrees << " " << sc.cosine;
    }
}

// Against the C library's sin and cos of the angle in radians worked out in
// long double: within one unit in the last place over many turns (or 2^-60,
// the reference's own error near a half turn).
TEST(SineCosineDegrees, WithinAnUlpOfTheTrueValues)
{
    const auto ulp = [](double v) {
        return std::fmax(std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v), 0x1p-60);
    };
    for (int i = -7200; i <= 7200; ++i) {
        const double degrees = i * 0.137;
        const long double radians = std::fmod(static_cast<long double>(degrees), 360.0L) *
                                    (3.14159265358979323846264338327950288L / 180);
        const double sine = static_cast<double>(std::sin(radians));
        const double cosine = static_cast<double>(std::cos(radians));
        const SineCosine sc = sine_cosine_degrees(degrees);
        EXPECT_LE(std::fabs(sc.sine - sine), ulp(sine)) << degrees;
        EXPECT_LE(std::fabs(sc.cosine - cosine), ulp(cosine)) << degrees;
    }
}

TEST(SineCosineDegrees, NoAngleBeyondTheNumbers)
{
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(testing::raises(FaultKind::InvalidOperation, [&] { (void)sine_cosine_degrees(bad); }));
    }
}

}  // namespace
}  // namespace mirador
