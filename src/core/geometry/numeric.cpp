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
    // The step is set before the throw, so an enclosing at_step, whose set_step fills only an
    // Unknown step, keeps it.
    FloatFault fault(kind);
    fault.set_step(step);
    throw fault;
}

Extended square_root(Extended a)
{
    // a != a holds only for a NaN. -0 is not below 0, so it passes.
    if (a < 0 || a != a) raise_fault(FaultKind::InvalidOperation);
    using std::sqrt;
    // std::sqrt serves long double; argument-dependent lookup finds the software type's own.
    return sqrt(a);
}

}  // namespace mirador
