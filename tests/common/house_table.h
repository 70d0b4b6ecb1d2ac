// SPDX-License-Identifier: MIT
// The built-in house as the start-up camera draws it on a 400 x 400 scene
// window: one move and one line per edge, in edge order, for perspective,
// parallel, and perspective with the window narrowed to u -10..10 (edge 2-3
// then lies outside and draws nothing).
#pragma once

namespace mirador::testing {

struct HouseLine {
    int from, to;  // the edge's vertices
    int x0, y0;    // the pixel moved to
    int x1, y1;    // the pixel drawn to
};

inline constexpr HouseLine kHousePerspective[] = {
    {1, 2, 228, 225, 306, 256},  {2, 3, 306, 256, 306, 194},  {3, 4, 306, 194, 263, 150},
    {4, 5, 263, 150, 228, 175},  {5, 1, 228, 175, 228, 225},  {1, 6, 228, 225, 119, 279},
    {2, 7, 306, 256, 200, 350},  {3, 8, 306, 194, 200, 250},  {4, 9, 263, 150, 153, 175},
    {5, 10, 228, 175, 119, 207}, {6, 7, 119, 279, 200, 350},  {7, 8, 200, 350, 200, 250},
    {8, 9, 200, 250, 153, 175},  {9, 10, 153, 175, 119, 207}, {10, 6, 119, 207, 119, 279},
};

inline constexpr HouseLine kHouseParallel[] = {
    {1, 2, 257, 250, 370, 290}, {2, 3, 370, 290, 370, 190},  {3, 4, 370, 190, 313, 110},
    {4, 5, 313, 110, 257, 150}, {5, 1, 257, 150, 257, 250},  {1, 6, 257, 250, 87, 310},
    {2, 7, 370, 290, 200, 350}, {3, 8, 370, 190, 200, 250},  {4, 9, 313, 110, 143, 170},
    {5, 10, 257, 150, 87, 210}, {6, 7, 87, 310, 200, 350},   {7, 8, 200, 350, 200, 250},
    {8, 9, 200, 250, 143, 170}, {9, 10, 143, 170, 87, 210},  {10, 6, 87, 210, 87, 310},
};

inline constexpr HouseLine kHouseNarrowWindow[] = {
    {1, 2, 257, 225, 400, 254}, {3, 4, 400, 188, 326, 150},  {4, 5, 326, 150, 257, 175},
    {5, 1, 257, 175, 257, 225}, {1, 6, 257, 225, 38, 279},   {2, 7, 400, 262, 200, 350},
    {3, 8, 400, 197, 200, 250}, {4, 9, 326, 150, 106, 175},  {5, 10, 257, 175, 38, 207},
    {6, 7, 38, 279, 200, 350},  {7, 8, 200, 350, 200, 250},  {8, 9, 200, 250, 106, 175},
    {9, 10, 106, 175, 38, 207}, {10, 6, 38, 207, 38, 279},
};

}  // namespace mirador::testing
