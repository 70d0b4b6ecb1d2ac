// SPDX-License-Identifier: MIT
// The start-up house drawn on a square picture of any size: the 400 x 400
// drawing's lines scaled up, for the PNG benchmarks and their Qt peer.
#pragma once

#include <cstdint>
#include <vector>

#include "house_table.h"

namespace mirador::bench {

struct Line {
    std::int32_t x0, y0, x1, y1;
};

inline std::vector<Line> house_lines(std::int32_t size)
{
    std::vector<Line> lines;
    for (const testing::HouseLine& l : testing::kHousePerspective) {
        const auto s = [&](int v) { return std::int32_t(std::int64_t(v) * size / 400); };
        lines.push_back({s(l.x0), s(l.y0), s(l.x1), s(l.y1)});
    }
    return lines;
}

}  // namespace mirador::bench
