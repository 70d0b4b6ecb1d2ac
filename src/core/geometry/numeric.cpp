// SPDX-License-Identifier: MIT
#include "geometry/numeric.h"

#include <cmath>

namespace mirador {

const char* fault_message(FaultKind kind) noexcept
{
    switch (kind) {
    case FaultKind::InvalidOperation: return "Invalid floating point operation";
    case FaultKind::DivisionByZero: return "Floating point division by zero";
    case FaultKind::Overflow: return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

FloatFault::FloatFault(FaultKind kind) : Failure(fault_message(kind)), kind_(kind) {}

void raise_fault(FaultKind kind) { throw FloatFault(kind); }

void raise_fault(FaultKind kind, FaultStep step)
{
    FloatFault fault(kind);
    fault.set_step(step);
    throw fault;
}

Extended square_root(Extended a)
{
    if (a < 0 || a != a) raise_fault(FaultKind::InvalidOperation);
    using std::sqrt;
    return sqrt(a);
}

std::int32_t round_to_int32(Extended value, FaultStep step)
{
    // Exactly the values that round (to nearest, ties to even) into the 32-bit
    // range: -2^31 - 0.5 goes to the even -2^31, while 2^31 - 0.5 goes to 2^31.
    // Both bounds are exact doubles.
    if (!(value >= -2147483648.5 && value < 2147483647.5)) {
        raise_fault(FaultKind::InvalidOperation, step);
    }
#if MIRADOR_PORTABLE_EXTENDED || MIRADOR_MPFR_EXTENDED
    return static_cast<std::int32_t>(nearest_integer(value));
#else
    // llrint rounds in the current mode, which the program never changes from
    // round to nearest, ties to even; unlike nearbyint it needs no save and
    // restore of the floating-point environment.
    return static_cast<std::int32_t>(std::llrint(value));
#endif
}

}  // namespace mirador
