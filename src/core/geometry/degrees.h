// SPDX-License-Identifier: MIT
// The sine and cosine of an angle in degrees, the same bits in every build.
//
// The standard library's sin and cos differ from one C library to another,
// and the portable extended type has none, so the camera's turns use these:
// the angle is reduced exactly to a quarter turn and an eighth, and the two
// series run in extended precision (see numeric.h), each rounded once to
// double. Whole quarter turns give exactly 0 and +-1.
#pragma once

namespace mirador {

struct SineCosine {
    double sine = 0;
    double cosine = 1;
    friend bool operator==(const SineCosine&, const SineCosine&) = default;
};

// sin and cos of `degrees`; within one unit in the last place of the true
// values. An infinite or NaN angle raises FloatFault(InvalidOperation).
[[nodiscard]] SineCosine sine_cosine_degrees(double degrees);

}  // namespace mirador
