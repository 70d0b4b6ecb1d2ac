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

// Dark enough for text: each stands at least 4.5:1 against the background
// (the legend writes each kind's name in its colour), and the hues of
// u, v, n and of the window and the volume are told apart without red and
// green (a blue, an orange, a bluish green, a purple); the frame's axes
// are darker tones of u, v, n's hues, and the labels name every line.
inline constexpr std::array<Rgb, kSegmentKindCount> kStageColours = {
    0x000000,  // model: black
    0x6a6a6a,  // clipped away: grey
    0xb14e00,  // axis u: vermillion
    0x007a59,  // axis v: bluish green
    0x0070ae,  // axis n: blue
    0x8f6300,  // window: ochre
    0x6e6e25,  // projectors: olive
    0x95587a,  // view volume: reddish purple
    0xaa3377,  // canonical volume: wine
    0x7a0000,  // axis x: dark red
    0x005a32,  // axis y: dark green
    0x002a6b,  // axis z: dark blue
    0x5d3a9b,  // direction of projection: violet
};
// The labels' text.
inline constexpr Rgb kStageTextColour = 0x000000;

// The contrast ratio of two colours as WCAG 2 defines it, (L1 + 0.05) /
// (L2 + 0.05) of their relative luminances, the lighter over the darker.
[[nodiscard]] double contrast_ratio(Rgb a, Rgb b);

[[nodiscard]] inline Rgb stage_colour(SegmentKind kind) { return kStageColours[static_cast<std::size_t>(kind)]; }

// {background, the colours of the first `kinds` kinds}: kind k is drawn
// with colour index k + 1. The world and normalized pictures keep the
// palette of their nine kinds.
[[nodiscard]] inline std::vector<Rgb> stage_palette(int kinds = kSegmentKindCount)
{
    std::vector<Rgb> palette{kBackgroundColour};
    palette.insert(palette.end(), kStageColours.begin(), kStageColours.begin() + kinds);
    return palette;
}

[[nodiscard]] inline ColourIndex stage_pen(SegmentKind kind) { return static_cast<ColourIndex>(1 + static_cast<int>(kind)); }

}  // namespace mirador
