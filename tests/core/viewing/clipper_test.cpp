// SPDX-License-Identifier: MIT
// The clipper on segments whose outcome is known exactly.
#include "viewing/clipper.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "fault_expect.h"

namespace mirador {
namespace {

struct ClipCase {
    const char* name;
    Segment in;
    std::optional<Segment> out;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class ClipLine : public ::testing::TestWithParam<ClipCase> {};

// Each coordinate's bits, so that -0 and +0 differ.
std::array<std::uint64_t, 4> bits(const Vec4& v)
{
    return {std::bit_cast<std::uint64_t>(v.x), std::bit_cast<std::uint64_t>(v.y),
            std::bit_cast<std::uint64_t>(v.z), std::bit_cast<std::uint64_t>(v.w)};
}

TEST_P(ClipLine, VisiblePieceBitForBit)
{
    const ClipCase& c = GetParam();
    const std::optional<Segment> out = clip_line(c.in);
    ASSERT_EQ(out.has_value(), c.out.has_value());
    if (out) {
        EXPECT_EQ(bits(out->p0), bits(c.out->p0)) << "near end";
        EXPECT_EQ(bits(out->p1), bits(c.out->p1)) << "far end";
    }
}

constexpr std::nullopt_t kHidden = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipLine,
    ::testing::Values(
        ClipCase{"inside", {{0.25, -0.5, -0.5, 1}, {-0.75, 0.5, -0.25, 1}},
                 Segment{{0.25, -0.5, -0.5, 1}, {-0.75, 0.5, -0.25, 1}}},
        ClipCase{"end on the right plane", {{0, 0, -0.5, 1}, {1, 0, -0.5, 1}},
                 Segment{{0, 0, -0.5, 1}, {1, 0, -0.5, 1}}},
        ClipCase{"far end beyond the right plane", {{0, 0, -0.5, 1}, {2, 0, -0.5, 1}},
                 Segment{{0, 0, -0.5, 1}, {1, 0, -0.5, 1}}},
        ClipCase{"near end before the front plane", {{0, 0, 0.5, 1}, {0, 0, -0.5, 1}},
                 Segment{{0, 0, 0, 1}, {0, 0, -0.5, 1}}},
        ClipCase{"both beyond the right plane", {{2, 0, -0.5, 1}, {3, 0, -0.5, 1}}, kHidden},
        ClipCase{"passing beside a corner", {{3, 0, -0.5, 1}, {0, 3, -0.5, 1}}, kHidden},
        ClipCase{"touching a corner", {{2, 0, -0.5, 1}, {0, 2, -0.5, 1}},
                 Segment{{1, 1, -0.5, 1}, {1, 1, -0.5, 1}}},
        ClipCase{"a point inside", {{0.5, 0.5, -0.5, 1}, {0.5, 0.5, -0.5, 1}},
                 Segment{{0.5, 0.5, -0.5, 1}, {0.5, 0.5, -0.5, 1}}},
        ClipCase{"a point outside", {{0.5, 1.5, -0.5, 1}, {0.5, 1.5, -0.5, 1}}, kHidden},
        ClipCase{"along the plane x = w", {{1, -1, -0.5, 1}, {1, 1, -0.5, 1}},
                 Segment{{1, -1, -0.5, 1}, {1, 1, -0.5, 1}}},
        ClipCase{"on the back plane", {{0, 0, -1, 1}, {0.5, 0, -1, 1}},
                 Segment{{0, 0, -1, 1}, {0.5, 0, -1, 1}}},
        ClipCase{"beyond the back plane", {{0, 0, -1.5, 1}, {0.5, 0, -2, 1}}, kHidden},
        ClipCase{"both ends behind the eye", {{0, 0, 0.5, -1}, {0.5, 0, 0.5, -2}}, kHidden},
        // From w = 1 to w = -1: only the piece with w >= 0 can remain, and the
        // volume closes at the apex, so the segment leaves at w = 0.5 here.
        ClipCase{"crossing w = 0", {{0, 0, -0.5, 1}, {0, 0, 0.5, -1}},
                 Segment{{0, 0, -0.5, 1}, {0, 0, 0, 0}}},
        ClipCase{"the zero end keeps its sign", {{0, 0, -0.0, 1}, {0, 0, -0.5, 1}},
                 Segment{{0, 0, -0.0, 1}, {0, 0, -0.5, 1}}},
        // t-enter stays exactly 0: a near end of -0 is not recomputed (which
        // would give 0 dx + -0 = +0).
        ClipCase{"a near end of -0 keeps its sign", {{-0.0, 0, -0.5, 1}, {0.5, 0, -0.5, 1}},
                 Segment{{-0.0, 0, -0.5, 1}, {0.5, 0, -0.5, 1}}},
        // The far end lies on the front plane, so t-leave is exactly 1 and the
        // end keeps its input; recomputed it would be 1 dx + 0.75 = 0, since
        // dx = 1e-17 - 0.75 rounds to -0.75.
        ClipCase{"t-leave exactly 1 keeps the far end", {{0.75, 0, -0.5, 1}, {1e-17, 0, 0, 1}},
                 Segment{{0.75, 0, -0.5, 1}, {1e-17, 0, 0, 1}}}));

TEST(ClipT, BoundsAreStrict)
{
    struct Case {
        double p, q, enter, leave;
        bool visible;
        double new_enter, new_leave;
    };
    const Case cases[] = {
        {-1, -0.5, 0, 0.5, true, 0.5, 0.5},   // t equal to t-leave does not reject
        {1, 0.25, 0.25, 1, true, 0.25, 0.25}, // t equal to t-enter does not reject
        {-1, -0.25, 0.25, 1, true, 0.25, 1},  // t equal to the bound it would replace
        {-1, -0.75, 0, 0.5, false, 0, 0.5},
        {1, 0.125, 0.25, 1, false, 0.25, 1},
        {0, 0, 0, 1, true, 0, 1},              // parallel, on the boundary
        {-0.0, -1, 0, 1, false, 0, 1},         // negative zero counts as zero
        {0, 1, 0, 1, true, 0, 1},
    };
    for (const Case& c : cases) {
        double enter = c.enter, leave = c.leave;
        EXPECT_EQ(clip_t(c.p, c.q, enter, leave), c.visible) << c.p << " " << c.q;
        if (c.visible) {
            EXPECT_EQ(enter, c.new_enter);
            EXPECT_EQ(leave, c.new_leave);
        }
    }
}

TEST(ClipLine, OverflowOnExtremeInput)
{
    EXPECT_TRUE(testing::raises(FaultKind::Overflow, [] {
        clip_line({{-1.5e308, 0, -0.5, 1}, {1.5e308, 0, -0.5, 1}});
    }));
}

}  // namespace
}  // namespace mirador
