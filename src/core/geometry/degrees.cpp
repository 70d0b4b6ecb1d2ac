// SPDX-License-Identifier: MIT
#include "geometry/degrees.h"

#include <cmath>

#include "geometry/numeric.h"

namespace mirador {
namespace {

// pi / 180 as the sum of two doubles (0x1.1df46a2529d39p-6 and
// 0x1.5c1d8becdd291p-62), rounded once to the extended format: 64 correct
// bits in both builds, where a long double literal would be rounded twice on
// a machine whose long double is wider.
Extended radians_per_degree() { return Extended(0x1.1df46a2529d39p-6) + 0x1.5c1d8becdd291p-62; }

// The Taylor series of sin x / x and cos x in x², by Horner's rule from the
// term of x^22 down; for |x| <= pi/4 the first term left out is below 2^-70.
Extended sine_series(Extended x)
{
    const Extended x2 = x * x;
    Extended s = 1;
    for (int k = 10; k >= 1; --k) s = 1 - divide(x2 * s, Extended((2 * k) * (2 * k + 1)));
    return x * s;
}

Extended cosine_series(Extended x)
{
    const Extended x2 = x * x;
    Extended c = 1;
    for (int k = 11; k >= 1; --k) c = 1 - divide(x2 * c, Extended((2 * k - 1) * (2 * k)));
    return c;
}

// +0 for either zero, so that a turn by a whole half turn gives no -0.
double plain_zero(double value) { return value == 0 ? 0.0 : value; }

}  // namespace

SineCosine sine_cosine_degrees(double degrees)
{
    if (!std::isfinite(degrees)) raise_fault(FaultKind::InvalidOperation);
    // Both steps are exact: fmod's result is always representable, and the
    // nearest multiple of 90 lies within a factor of 2 of the remainder once
    // that is 45 or more (Sterbenz), while below 45 nothing is taken off.
    const double turn = std::fmod(degrees, 360.0);
    const long quarter = std::lround(turn / 90);
    const double rest = turn - 90.0 * static_cast<double>(quarter);
    const Extended x = Extended(rest) * radians_per_degree();
    const Extended s = sine_series(x);
    const Extended c = cosine_series(x);
    SineCosine r;
    switch (((quarter % 4) + 4) % 4) {
    case 0: r = {store(s), store(c)}; break;
    case 1: r = {store(c), store(-s)}; break;
    case 2: r = {store(-s), store(-c)}; break;
    default: r = {store(-c), store(s)}; break;
    }
    return {plain_zero(r.sine), plain_zero(r.cosine)};
}

}  // namespace mirador
