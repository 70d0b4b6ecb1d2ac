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

Extended square_root(Extended a)
{
    if (a < 0 || a != a) raise_fault(FaultKind::InvalidOperation);
    return std::sqrt(a);
}

std::int32_t round_to_int32(Extended value)
{
    // nearbyint rounds in the current mode, which the program never changes
    // from round to nearest, ties to even.
    const Extended rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0L && rounded <= 2147483647.0L)) {
        raise_fault(FaultKind::InvalidOperation);
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace mirador
