// SPDX-License-Identifier: MIT
// Which pixels a line covers, decided for each pixel from the line's equation
// alone: the reference the rasterizer's and the windows' tests compare with.
// A flat line (|dx| >= |dy|) covers, in each column between its ends, the row
// y with y - 1/2 < Y <= y + 1/2, Y the exact height of the line through the
// two pixel centres there (a tie goes to the smaller row); a steep line
// likewise with rows and columns exchanged.
#pragma once

#include <cstdint>
#include <utility>

namespace mirador::testing {

struct Point64 {
    std::int64_t x, y;
};

inline bool on_line(Point64 a, Point64 b, std::int64_t x, std::int64_t y)
{
    __extension__ typedef __int128 Wide;
    std::int64_t dx = b.x - a.x;
    std::int64_t dy = b.y - a.y;
    if ((dx < 0 ? -dx : dx) < (dy < 0 ? -dy : dy)) {
        std::swap(a.x, a.y);
        std::swap(b.x, b.y);
        std::swap(x, y);
        std::swap(dx, dy);
    }
    if (dx == 0) return x == a.x && y == a.y;
    if (x < (a.x < b.x ? a.x : b.x) || x > (a.x < b.x ? b.x : a.x)) return false;
    const std::int64_t len = dx < 0 ? -dx : dx;
    // 2 |dx| (Y - a.y) and 2 |dx| (y - a.y).
    const Wide exact = 2 * Wide(x - a.x) * dy * (dx < 0 ? -1 : 1);
    const Wide row = 2 * Wide(len) * (y - a.y);
    return row - len < exact && exact <= row + len;
}

}  // namespace mirador::testing
