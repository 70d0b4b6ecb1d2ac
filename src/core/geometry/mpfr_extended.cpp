// SPDX-License-Identifier: MIT
#include "geometry/mpfr_extended.h"

#include <mpfr.h>

#include <cerrno>
#include <string>

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(std::uint64_t),
              "one 64-bit limb holds the significand");
static_assert(MPFR_NAN_KIND == 0 && MPFR_INF_KIND == 1 && MPFR_ZERO_KIND == 2 &&
              MPFR_REGULAR_KIND == 3);

namespace mirador {

namespace {

constexpr mpfr_prec_t kPrecision = 64;
// MPFR writes a regular value as 0.1bbb... * 2^e: the x87 format's largest
// finite value is just below 2^16384, its smallest subnormal 2^-16445.
constexpr mpfr_exp_t kEmax = 16384;
constexpr mpfr_exp_t kEmin = -16444;
// Below this exponent a result is subnormal and has fewer than 64 bits.
constexpr mpfr_exp_t kNormalMin = kEmin + kPrecision - 1;

}  // namespace

// Lends a value's storage to MPFR and takes results back.
struct ExtendedAccess {
    // An mpfr_t reading (or, for a result, writing) the value in place.
    class View {
    public:
        explicit View(const MpfrExtended& v)
        {
            mpfr_custom_init_set(m_, v.kind_, v.exponent_, kPrecision,
                                 const_cast<std::uint64_t*>(&v.significand_));
        }
        mpfr_ptr get() { return m_; }

    private:
        mpfr_t m_;
    };

    // Brings the exact result of a step, rounded to 64 bits in MPFR's wide
    // range with ternary value t, into the x87 range: overflow to infinity,
    // and a second rounding of subnormal results that MPFR makes from t as
    // if the first had not happened. Only such results take this path.
    static int fit_range(mpfr_ptr r, int t)
    {
        const mpfr_exp_t emin = mpfr_get_emin();
        const mpfr_exp_t emax = mpfr_get_emax();
        mpfr_set_emin(kEmin);
        mpfr_set_emax(kEmax);
        t = mpfr_check_range(r, t, MPFR_RNDN);
        t = mpfr_subnormalize(r, t, MPFR_RNDN);
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
        return t;
    }

    // Reads the result MPFR left in `view` back into `v`; returns the final
    // ternary value (zero when the result is exact).
    static int finish(MpfrExtended& v, View& view, int t)
    {
        mpfr_ptr r = view.get();
        if (mpfr_regular_p(r)) {
            const mpfr_exp_t e = mpfr_custom_get_exp(r);
            if (e > kEmax || e < kNormalMin) [[unlikely]] t = fit_range(r, t);
        }
        v.kind_ = static_cast<std::int32_t>(mpfr_custom_get_kind(r));
        v.exponent_ = mpfr_regular_p(r) ? static_cast<std::int32_t>(mpfr_custom_get_exp(r)) : 0;
        return t;
    }

    template <typename Op>
    static MpfrExtended binary(MpfrExtended a, MpfrExtended b, Op op)
    {
        View x(a), y(b);
        MpfrExtended result;
        View r(result);
        const int t = op(r.get(), x.get(), y.get(), MPFR_RNDN);
        finish(result, r, t);
        return result;
    }

    template <typename Op>
    static MpfrExtended unary(MpfrExtended a, Op op)
    {
        View x(a);
        MpfrExtended result;
        View r(result);
        const int t = op(r.get(), x.get(), MPFR_RNDN);
        finish(result, r, t);
        return result;
    }

    static MpfrExtended from_long_double(long double value)
    {
        MpfrExtended result;
        View r(result);
        const int t = mpfr_set_ld(r.get(), value, MPFR_RNDN);
        finish(result, r, t);
        return result;
    }

    static std::from_chars_result parse(const char* first, const char* last,
                                        MpfrExtended& value)
    {
        // MPFR reads a NUL-terminated text; it accepts more forms than
        // from_chars, so the grammar is checked here: [-]digits[.digits][e[+-]digits].
        const char* p = first;
        if (p != last && *p == '-') ++p;
        const auto digits = [&] {
            const char* start = p;
            while (p != last && *p >= '0' && *p <= '9') ++p;
            return p != start;
        };
        bool any = digits();
        if (p != last && *p == '.') {
            ++p;
            any = digits() || any;
        }
        if (!any) return {first, std::errc::invalid_argument};
        if (p != last && (*p == 'e' || *p == 'E')) {
            const char* mark = p++;
            if (p != last && (*p == '+' || *p == '-')) ++p;
            if (!digits()) p = mark;
        }
        const std::string text(first, p);
        MpfrExtended parsed;
        View r(parsed);
        int t = mpfr_strtofr(r.get(), text.c_str(), nullptr, 10, MPFR_RNDN);
        // As the C library's strtold: out of range when the result overflows,
        // or when it is below the normal range and inexact.
        const bool tiny = mpfr_regular_p(r.get()) && mpfr_custom_get_exp(r.get()) < kNormalMin;
        t = finish(parsed, r, t);
        if (mpfr_inf_p(r.get()) || (tiny && t != 0)) return {p, std::errc::result_out_of_range};
        value = parsed;
        return {p, std::errc{}};
    }
};

MpfrExtended::MpfrExtended(long double value) noexcept
    : MpfrExtended(ExtendedAccess::from_long_double(value))
{
}

MpfrExtended::operator double() const noexcept
{
    // MPFR rounds the 64-bit value once to the double format, subnormal
    // doubles included, exactly as the x87 store does.
    ExtendedAccess::View x(*this);
    return mpfr_get_d(x.get(), MPFR_RNDN);
}

MpfrExtended::operator long double() const noexcept
{
    ExtendedAccess::View x(*this);
    return mpfr_get_ld(x.get(), MPFR_RNDN);
}

MpfrExtended::operator std::uint64_t() const noexcept
{
    if (kind_ != kRegular || exponent_ <= 0) return 0;
    if (exponent_ >= 64) return significand_;
    return significand_ >> (64 - exponent_);
}

MpfrExtended operator+(MpfrExtended a, MpfrExtended b) noexcept
{
    return ExtendedAccess::binary(a, b, mpfr_add);
}

MpfrExtended operator-(MpfrExtended a, MpfrExtended b) noexcept
{
    return ExtendedAccess::binary(a, b, mpfr_sub);
}

MpfrExtended operator*(MpfrExtended a, MpfrExtended b) noexcept
{
    return ExtendedAccess::binary(a, b, mpfr_mul);
}

MpfrExtended operator/(MpfrExtended a, MpfrExtended b) noexcept
{
    return ExtendedAccess::binary(a, b, mpfr_div);
}

bool operator==(MpfrExtended a, MpfrExtended b) noexcept
{
    ExtendedAccess::View x(a), y(b);
    return mpfr_equal_p(x.get(), y.get());
}

bool operator<(MpfrExtended a, MpfrExtended b) noexcept
{
    ExtendedAccess::View x(a), y(b);
    return mpfr_less_p(x.get(), y.get());
}

bool operator<=(MpfrExtended a, MpfrExtended b) noexcept
{
    ExtendedAccess::View x(a), y(b);
    return mpfr_lessequal_p(x.get(), y.get());
}

MpfrExtended sqrt(MpfrExtended a) noexcept { return ExtendedAccess::unary(a, mpfr_sqrt); }

MpfrExtended floor(MpfrExtended a) noexcept
{
    return ExtendedAccess::unary(a, [](mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t) {
        return mpfr_floor(r, x);
    });
}

std::int64_t nearest_integer(MpfrExtended a) noexcept
{
    ExtendedAccess::View x(a);
    return mpfr_get_si(x.get(), MPFR_RNDN);
}

std::from_chars_result from_chars(const char* first, const char* last,
                                  MpfrExtended& value) noexcept
{
    try {
        return ExtendedAccess::parse(first, last, value);
    } catch (...) {  // no memory for the copy of the text
        return {first, std::errc::not_enough_memory};
    }
}

}  // namespace mirador
