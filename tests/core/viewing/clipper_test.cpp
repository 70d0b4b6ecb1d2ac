// SPDX-License-Identifier: MIT
// The clipper on segments whose outcome is known exactly.
#include "viewing/clipper.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <utility>

#include "fault_expect.h"
#include "geometry/numeric.h"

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
    const Segment cases[] = {
        {{-1.5e308, 0, -0.5, 1}, {1.5e308, 0, -0.5, 1}},
        // Both ends inside the back plane z = -w, yet the crossing, at t =
        // 1e308 / -1e-300 before 0 (and at 1e308 / 1e-300 beyond 1), is past
        // the largest double.
        {{0, 0, -1e-300, 1e308}, {0, 0, 0, 1e308}},
        {{0, 0, 0, 1e308}, {0, 0, -1e-300, 1e308}},
    };
    for (const Segment& segment : cases) {
        EXPECT_TRUE(testing::raises(FaultKind::Overflow, [&] { clip_line(segment); }))
            << segment.p0.x << " " << segment.p0.w << " " << segment.p1.w;
    }
}

// The clipper against the six tests of clip_t, each crossing computed,
// over segments whose coordinates come from values where the shortcuts
// meet their edges: zeros of both signs, ends on a boundary, equal ends,
// extreme magnitudes.
std::optional<Segment> clip_with_every_quotient(const Segment& segment)
{
    const Vec4& a = segment.p0;
    const Vec4& c = segment.p1;
    double enter = 0.0, leave = 1.0;
    const double dx = stored_sum(c.x, -a.x), dw = stored_sum(c.w, -a.w);
    const double dy = stored_sum(c.y, -a.y), dz = stored_sum(c.z, -a.z);
    const std::pair<double, double> tests[] = {
        {stored_sum(-dx, -dw), stored_sum(a.x, a.w)}, {stored_sum(dx, -dw), stored_sum(a.w, -a.x)},
        {stored_sum(-dy, -dw), stored_sum(a.y, a.w)}, {stored_sum(dy, -dw), stored_sum(a.w, -a.y)},
        {dz, -a.z},                                   {stored_sum(-dz, -dw), stored_sum(a.w, a.z)},
    };
    for (const auto& [p, q] : tests) {
        if (!clip_t(p, q, enter, leave)) return std::nullopt;
    }
    Segment out = segment;
    const auto along = [&](double t) {
        return Vec4{store(Extended(t) * dx + a.x), store(Extended(t) * dy + a.y), store(Extended(t) * dz + a.z),
                    store(Extended(t) * dw + a.w)};
    };
    if (leave < 1.0) out.p1 = along(leave);
    if (enter > 0.0) out.p0 = along(enter);
    return out;
}

TEST(ClipLine, SameAsComputingEveryCrossing)
{
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1, -1, 2, -2, 0.75, -1.25, 1e-300, -1e-300, 1e300, -1e300};
    std::mt19937_64 random(20270101);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) + 1);
    std::uniform_real_distribution<double> any(-2, 2);
    const auto coordinate = [&] {
        const std::size_t k = pick(random);
        return k < std::size(values) ? values[k] : any(random);
    };
    int visible = 0, faults = 0;
    for (int n = 0; n < 200000; ++n) {
        Segment segment{{coordinate(), coordinate(), coordinate(), coordinate()},
                        {coordinate(), coordinate(), coordinate(), coordinate()}};
        if (n % 3 == 0) segment.p1.w = segment.p0.w;  // ends on parallel boundaries
        std::optional<Segment> expected, got;
        bool expected_fault = false, got_fault = false;
        try {
            expected = clip_with_every_quotient(segment);
        } catch (const FloatFault&) {
            expected_fault = true;
        }
        try {
            got = clip_line(segment);
        } catch (const FloatFault&) {
            got_fault = true;
        }
        ASSERT_EQ(got_fault, expected_fault) << n;
        faults += got_fault;
        if (got_fault) continue;
        ASSERT_EQ(got.has_value(), expected.has_value()) << n;
        if (got) {
            ASSERT_EQ(bits(got->p0), bits(expected->p0)) << n;
            ASSERT_EQ(bits(got->p1), bits(expected->p1)) << n;
        }
        visible += got.has_value();
    }
    // Both outcomes, and faults, among the cases.
    EXPECT_GT(visible, 1000);
    EXPECT_GT(faults, 100);
}

}  // namespace
}  // namespace mirador
