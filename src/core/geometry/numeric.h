// SPDX-License-Identifier: MIT
// The numeric model every computation of the viewer follows.
//
// Each arithmetic step runs in x87 extended precision (64-bit significand,
// 15-bit exponent, round to nearest, ties to even). An intermediate stays in
// that format until it is stored; storing rounds it once to double. Three
// arithmetic faults stop a computation at the step where they arise:
//   invalid operation  0/0 or another step without a defined result
//   division by zero   a non-zero number divided by zero
//   overflow           a stored result beyond the largest finite double
// Underflow and inexact results pass silently. Faults are found by explicit
// tests of operands and results, never by processor traps, so they do not
// depend on what the optimizer does with the floating-point environment.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/failure.h"
#include "geometry/fault_site.h"

#if MIRADOR_MPFR_EXTENDED
#include "geometry/mpfr_extended.h"
#elif MIRADOR_PORTABLE_EXTENDED
#include "geometry/portable_extended.h"
#else
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the x87 80-bit extended format (64-bit significand, 15-bit "
              "exponent) here: configure with -DMIRADOR_PORTABLE_EXTENDED=ON");
#endif

namespace mirador {

// An extended-precision intermediate: the processor's own x87 long double
// where the compiler has it, the same format in software elsewhere (chosen
// when the build is configured; the build on GNU MPFR is a benchmark's peer).
#if MIRADOR_MPFR_EXTENDED
using Extended = MpfrExtended;
#elif MIRADOR_PORTABLE_EXTENDED
using Extended = PortableExtended;
#else
using Extended = long double;

// The largest whole number not above `value`, exactly.
inline Extended floor(Extended value) { return std::floor(value); }
#endif

// A double that several steps take as an operand, entered into the extended
// format once: the portable type converts a double at every step that takes
// one, where the x87 loads it as it multiplies or adds. The value is the
// same either way.
#if MIRADOR_PORTABLE_EXTENDED
using Entered = Extended;
#else
using Entered = double;
#endif

enum class FaultKind { InvalidOperation, DivisionByZero, Overflow };

// One of the three arithmetic faults, with its fixed message and the step
// where it arose (see fault_site.h). The arithmetic raises it without a site;
// the code that runs a step names it on the way out, innermost first.
class FloatFault : public Failure {
public:
    explicit FloatFault(FaultKind kind);
    [[nodiscard]] FaultKind kind() const noexcept { return kind_; }
    [[nodiscard]] FaultSite site() const noexcept { return site_; }

    // Names the step, unless an inner step has named it already.
    void set_step(FaultStep step) noexcept
    {
        if (site_.step == FaultStep::Unknown) site_.step = step;
    }
    // Names the vertex or edge, unless it is named already.
    void set_number(std::int32_t number) noexcept
    {
        if (site_.number == 0) site_.number = number;
    }

private:
    FaultKind kind_;
    FaultSite site_;
};

// Runs `step` and names `where` on a fault that leaves it. Always inlined,
// so that it costs nothing while no fault is raised.
template <typename Step>
[[gnu::always_inline]] inline decltype(auto) at_step(FaultStep where, Step&& step)
{
    try {
        return step();
    } catch (FloatFault& fault) {
        fault.set_step(where);
        throw;
    }
}

[[nodiscard]] const char* fault_message(FaultKind kind) noexcept;

[[noreturn]] void raise_fault(FaultKind kind);
// The fault `kind`, raised where `step` is known already.
[[noreturn]] void raise_fault(FaultKind kind, FaultStep step);

// Rounds an intermediate to double, as every store does. A result whose
// rounded magnitude exceeds the largest double is an overflow; a NaN (which
// only an invalid step can make) is an invalid operation.
[[nodiscard, gnu::always_inline]] inline double store(Extended value)
{
    const double stored = static_cast<double>(value);
    if (!std::isfinite(stored)) [[unlikely]] {
        raise_fault(value != value ? FaultKind::InvalidOperation : FaultKind::Overflow);
    }
    return stored;
}

// a + b of two doubles in extended precision, stored: store(Extended(a) + b).
// Where the exact sum has at most 64 bits (the operands' exponents at most
// 10 apart, or one of them zero) the extended sum is exact and the store
// rounds it once, as the double sum itself is rounded: the processor's
// double addition gives the same bits, and a sum beyond the largest double
// is the same overflow. Elsewhere (a double rounding may differ) it is the
// extended sum.
[[nodiscard, gnu::always_inline]] inline double stored_sum(double a, double b)
{
#if FLT_EVAL_METHOD == 0
    const auto biased = [](double x) {
        return static_cast<int>(__builtin_bit_cast(std::uint64_t, x) >> 52 & 0x7ff);
    };
    const int ea = biased(a), eb = biased(b);
    const bool normal = ea != 0 && ea != 0x7ff && eb != 0 && eb != 0x7ff;
    const bool zero_beside_finite = (a == 0 && eb != 0x7ff) || (b == 0 && ea != 0x7ff);
    if ((normal && ea - eb <= 10 && eb - ea <= 10) || zero_beside_finite) [[likely]] {
        const double sum = a + b;
        if (!std::isfinite(sum)) [[unlikely]] raise_fault(FaultKind::Overflow);
        return sum;
    }
#endif
    return store(Extended(a) + b);
}

// a / b in extended precision; 0/0 is an invalid operation and x/0 a
// division by zero. (Inlined, as every step: a call would pass a software
// extended value through memory.)
[[nodiscard, gnu::always_inline]] inline Extended divide(Extended a, Extended b)
{
    if (b == 0) [[unlikely]] {
        raise_fault(a == 0 || a != a ? FaultKind::InvalidOperation : FaultKind::DivisionByZero);
    }
    return a / b;
}

// a / b of two doubles in extended precision, stored: store(Extended(a) / b).
// For the portable type, the processor's double quotient d where it is
// that. The extended quotient, rounded once more to double, is d unless it
// is a midpoint between d and a neighbour, which it is only where the exact
// quotient lies within 2^-12 of d's last place of that midpoint; and even
// then it is d where d is even, the midpoint going to the even neighbour.
// The exact residual a - d b tells how far it is, in 128 bits; where it is
// near beside an odd d (about one quotient in two thousand), or anything
// lies outside the normal range, the extended steps.
[[nodiscard, gnu::always_inline]] inline double stored_quotient(double a, double b)
{
#if MIRADOR_PORTABLE_EXTENDED && (defined(__x86_64__) || defined(__aarch64__))
    const double d = a / b;
    const auto bits = [](double x) { return __builtin_bit_cast(std::uint64_t, x); };
    const std::uint64_t ua = bits(a), ub = bits(b), ud = bits(d);
    const int ea = static_cast<int>(ua >> 52 & 0x7ff), eb = static_cast<int>(ub >> 52 & 0x7ff);
    const int ed = static_cast<int>(ud >> 52 & 0x7ff);
    // a, b and d as integers times powers of two: m 2^(e - 1075).
    constexpr std::uint64_t fraction = (std::uint64_t(1) << 52) - 1, lead = std::uint64_t(1) << 52;
    // a in units of 2^(ed + eb - 2151), half d's last place times b's: d is
    // about a / b, so the shift is 52 to 54.
    const int shift = ea - ed - eb + 1076;
    if (static_cast<unsigned>(ea - 1) < 0x7fe && static_cast<unsigned>(eb - 1) < 0x7fe &&
        static_cast<unsigned>(ed - 64) < 0x7ff - 128 && static_cast<unsigned>(shift - 52) <= 2) [[likely]] {
        if ((ud & 1) == 0) return d;
        __extension__ typedef unsigned __int128 Wide;
        const std::uint64_t ma = (ua & fraction) | lead, mb = (ub & fraction) | lead, md = (ud & fraction) | lead;
        // a - d b in those units: at most mb in magnitude, d being a rounded
        // to nearest; mb where the exact quotient is halfway to a neighbour.
        const Wide scaled = Wide(ma) << shift, product = Wide(md) * mb * 2;
        const Wide residual = scaled >= product ? scaled - product : product - scaled;
        if (residual < mb - (mb >> 10)) return d;
    }
#endif
    return store(Extended(a) / b);
}

// The square root in extended precision; a negative operand is invalid.
[[nodiscard]] Extended square_root(Extended a);

// Rounds an extended value straight to the nearest 32-bit integer, halves to
// the even neighbour. A value outside the 32-bit range has no integer result:
// invalid operation, as the processor's own conversion reports it, at
// `step`.
[[nodiscard]] inline std::int32_t round_to_int32(Extended value, FaultStep step = FaultStep::Unknown)
{
#if MIRADOR_PORTABLE_EXTENDED
    // The range told from the integer itself, without two comparisons.
    std::int32_t nearest = 0;
    if (!nearest_int32(value, nearest)) raise_fault(FaultKind::InvalidOperation, step);
    return nearest;
#else
    // Exactly the values that round (to nearest, ties to even) into the 32-bit
    // range: -2^31 - 0.5 goes to the even -2^31, while 2^31 - 0.5 goes to 2^31.
    // Both bounds are exact doubles.
    if (!(value >= -2147483648.5 && value < 2147483647.5)) {
        raise_fault(FaultKind::InvalidOperation, step);
    }
#if MIRADOR_MPFR_EXTENDED
    return static_cast<std::int32_t>(nearest_integer(value));
#else
    // The processor's own conversion rounds in the current mode, which the
    // program never changes from round to nearest, ties to even: llrint's
    // one instruction, without the call into the C library (which keeps it
    // out of line for errno's sake).
    long long rounded = 0;
    __asm__("fistpll %0" : "=m"(rounded) : "t"(value) : "st");
    return static_cast<std::int32_t>(rounded);
#endif
#endif
}

}  // namespace mirador
