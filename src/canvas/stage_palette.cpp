// SPDX-License-Identifier: MIT
#include "canvas/stage_palette.h"

#include <algorithm>
#include <cmath>

namespace mirador {

namespace {

// Measures how far two colours stand apart in brightness: the 8-bit channels are made linear,
// weighted into a luminance for each colour, and the two luminances become one ratio.
double linear(unsigned channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb c)
{
    return 0.2126 * linear((c >> 16) & 0xff) + 0.7152 * linear((c >> 8) & 0xff) + 0.0722 * linear(c & 0xff);
}

}  // namespace

double contrast_ratio(Rgb a, Rgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace mirador
