// SPDX-License-Identifier: MIT
// The colours of the stage pictures: the background, then one colour for
// each kind of segment, in the order of SegmentKind. Kept model pieces are
// black as in the scene window, pieces clipping removed grey.
#pragma once

#include <array>
#include <vector>

#include "canvas/image.h"
#include "viewing/stages.h"

namespace mirador {

inline constexpr std::array<Rgb, kSegmentKindCount> kStageColours = {
    0x000000,  // model
    0xa0a0a0,  // clipped away
    0xd62728,  // axis u: red
    0x2ca02c,  // axis v: green
    0x1f77b4,  // axis n: blue
    0xff7f0e,  // window: orange
    0x9467bd,  // projectors: violet
    0x8c564b,  // view volume: brown
    0xe377c2,  // canonical volume: pink
};

[[nodiscard]] inline Rgb stage_colour(SegmentKind kind) { return kStageColours[static_cast<std::size_t>(kind)]; }

// {background, the colours above}: kind k is drawn with colour index k + 1.
[[nodiscard]] inline std::vector<Rgb> stage_palette()
{
    std::vector<Rgb> palette{kBackgroundColour};
    palette.insert(palette.end(), kStageColours.begin(), kStageColours.end());
    return palette;
}

[[nodiscard]] inline ColourIndex stage_pen(SegmentKind kind) { return static_cast<ColourIndex>(1 + static_cast<int>(kind)); }

}  // namespace mirador
