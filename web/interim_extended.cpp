// SPDX-License-Identifier: MIT
// A stand-in for the portable extended type's arithmetic in the browser's
// build: each step in the 113-bit long double of WebAssembly, rounded once
// more to 64 bits. Double rounding and the missing x87 subnormal range make
// it differ from x87 in rare cases; the exact type replaces it.
#include "geometry/portable_extended.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace mirador {

// Does the extended type's arithmetic by way of long double: wide() unpacks a value, the operation
// runs once at the greater precision, and narrow() rounds the result to a 64-bit significand and
// packs it again. Operators, roots, conversions and parsing all pass through this pair, so the
// layout of kind, significand and exponent is handled here alone. Comparisons only unpack, as they
// have nothing to round.
struct ExtendedAccess {
    static long double wide(PortableExtended v)
    {
        const int kind = v.kind_ < 0 ? -v.kind_ : v.kind_;
        const bool negative = v.kind_ < 0;
        long double w;
        if (kind == PortableExtended::kNan) return __builtin_nanl("");
        if (kind == PortableExtended::kInfinity) {
            w = __builtin_infl();
        } else if (kind == PortableExtended::kZero) {
            w = 0.0L;
        } else {
            // The significand is an integer with its top bit set, hence the 64 taken off: 1.0 is
            // held as 2^63 with exponent 1, and 2^63 * 2^(1 - 64) = 1.
            w = std::ldexp(static_cast<long double>(v.significand_), v.exponent_ - 64);
        }
        return negative ? -w : w;
    }

    static PortableExtended narrow(long double w)
    {
        PortableExtended v;
        const bool negative = std::signbit(w);
        const long double m = std::fabs(w);
        int kind;
        if (std::isnan(w)) {
            kind = PortableExtended::kNan;
        } else if (std::isinf(w)) {
            kind = PortableExtended::kInfinity;
        } else if (m == 0) {
            kind = PortableExtended::kZero;
        } else {
            int e = 0;
            const long double f = std::frexp(m, &e);  // [0.5, 1)
            long double s = std::rint(std::ldexp(f, 64));
            // Rounding can carry out of 64 bits: 2^64 - 0.25 becomes 2^64, which no uint64_t
            // holds. Halving it and raising the exponent from 64 to 65 keeps the value.
            if (s == std::ldexp(1.0L, 64)) {
                s = std::ldexp(1.0L, 63);
                ++e;
            }
            // Tested after the carry, since rounding up can push the largest values past the
            // exponent limit.
            if (e > 16384) {
                kind = PortableExtended::kInfinity;
            } else {
                kind = PortableExtended::kRegular;
                v.significand_ = static_cast<std::uint64_t>(s);
                v.exponent_ = e;
            }
        }
        // The sign of a value is the sign of its kind; a NaN is stored without one.
        v.kind_ = negative && kind != PortableExtended::kNan ? -kind : kind;
        return v;
    }
};

PortableExtended::PortableExtended(long double value) noexcept
{
    *this = ExtendedAccess::narrow(value);
}
PortableExtended::operator double() const noexcept
{
    return static_cast<double>(ExtendedAccess::wide(*this));
}
PortableExtended::operator long double() const noexcept { return ExtendedAccess::wide(*this); }
PortableExtended::operator std::uint64_t() const noexcept
{
    // Drops the fraction, 2.9 giving 2; the value must lie within the range of uint64_t.
    return static_cast<std::uint64_t>(ExtendedAccess::wide(*this));
}

#define MIRADOR_INTERIM_OP(op)                                                           \
    PortableExtended operator op(PortableExtended a, PortableExtended b) noexcept        \
    {                                                                                    \
        return ExtendedAccess::narrow(ExtendedAccess::wide(a) op ExtendedAccess::wide(b)); \
    }
MIRADOR_INTERIM_OP(+)
MIRADOR_INTERIM_OP(-)
MIRADOR_INTERIM_OP(*)
MIRADOR_INTERIM_OP(/)
#undef MIRADOR_INTERIM_OP

bool operator==(PortableExtended a, PortableExtended b) noexcept
{
    // Compares as floating point, not field by field, so a NaN differs from itself and both zeros
    // are equal.
    return ExtendedAccess::wide(a) == ExtendedAccess::wide(b);
}
bool operator<(PortableExtended a, PortableExtended b) noexcept
{
    return ExtendedAccess::wide(a) < ExtendedAccess::wide(b);
}
bool operator<=(PortableExtended a, PortableExtended b) noexcept
{
    return ExtendedAccess::wide(a) <= ExtendedAccess::wide(b);
}

PortableExtended sqrt(PortableExtended a) noexcept
{
    return ExtendedAccess::narrow(std::sqrt(ExtendedAccess::wide(a)));
}
PortableExtended floor(PortableExtended a) noexcept
{
    return ExtendedAccess::narrow(std::floor(ExtendedAccess::wide(a)));
}
std::int64_t nearest_integer(PortableExtended a) noexcept
{
    // In the default rounding mode ties go to the even integer: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int64_t>(std::rint(ExtendedAccess::wide(a)));
}

std::from_chars_result from_chars(const char* first, const char* last,
                                  PortableExtended& value) noexcept
{
    // strtold needs a terminating null, which the caller's range need not have.
    const std::string text(first, last);
    char* end = nullptr;
    const long double w = std::strtold(text.c_str(), &end);
    const PortableExtended v = ExtendedAccess::narrow(w);
    // A zero result counts as underflow when a nonzero digit stands before the exponent: "1e-9999"
    // is out of range, "0e5" is a plain zero. The caller's value is left untouched on this path.
    if (std::isinf(w) || (w == 0 && text.find_first_of("123456789") < text.find('e'))) {
        return {last, std::errc::result_out_of_range};
    }
    value = v;
    return {first + (end - text.c_str()), std::errc{}};
}

}  // namespace mirador
