// SPDX-License-Identifier: MIT
// The stage pictures' palette for a projector and for colour-blind
// students: every colour that writes text (the labels' and each kind's in
// the legend) stands at least 4.5:1 against the background.
#include "canvas/stage_palette.h"

#include <gtest/gtest.h>

namespace mirador {
namespace {

TEST(StagePalette, ContrastRatiosAreComputedAsWcagDefinesThem)
{
    EXPECT_DOUBLE_EQ(contrast_ratio(0x000000, 0xffffff), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(0xffffff, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(contrast_ratio(0x777777, 0x777777), 1.0);
    EXPECT_NEAR(contrast_ratio(0x767676, 0xffffff), 4.54, 0.01);  // the lightest grey for text on white
}

TEST(StagePalette, EveryTextColourIsReadableOnTheBackground)
{
    EXPECT_GE(contrast_ratio(kStageTextColour, kBackgroundColour), 4.5);
    for (int k = 0; k < kSegmentKindCount; ++k) {
        const auto kind = static_cast<SegmentKind>(k);
        EXPECT_GE(contrast_ratio(stage_colour(kind), kBackgroundColour), 4.5) << segment_kind_key(kind);
    }
}

TEST(StagePalette, NoTwoKindsShareAColour)
{
    for (int a = 0; a < kSegmentKindCount; ++a) {
        for (int b = a + 1; b < kSegmentKindCount; ++b) EXPECT_NE(kStageColours[std::size_t(a)], kStageColours[std::size_t(b)]);
    }
}

}  // namespace
}  // namespace mirador
