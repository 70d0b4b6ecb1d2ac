// SPDX-License-Identifier: MIT
// The portable extended type, and the same format on GNU MPFR, against the
// processor's x87 long double, step by step, on a seeded sample weighted toward what breaks soft floating
// point: ties at the 64th bit, cancellation, subnormal and overflowing
// results, doubles rounded at their largest and smallest, quotients near
// 2^31, square roots just off perfect squares, decimal texts at ties.
//
//   MIRADOR_EXTENDED_SAMPLES=<n>  operands per operation (default 200000)
//   MIRADOR_EXTENDED_SEED=<seed>  the sample's seed
#include "geometry/portable_extended.h"

#include <gtest/gtest.h>

#include "geometry/mpfr_extended.h"

#include <mpfr.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64,
              "this comparison needs the x87 long double");

// The portable type's arithmetic also runs at compile time.
static_assert(static_cast<double>(sqrt(mirador::PortableExtended(2.25))) == 1.5);
static_assert(static_cast<double>(mirador::PortableExtended(1) / 3 * 3) == 1);
static_assert(floor(mirador::PortableExtended(-2.5)) == -3 && nearest_integer(mirador::PortableExtended(2.5)) == 2);

namespace mirador {
namespace {

using Rng = std::mt19937_64;

// An x87 value's parts in the portable type's terms: MPFR's kind with the
// sign, the exponent of 0.1bbb... * 2^e and the normalised significand.
struct Parts {
    int kind = 0;
    std::int32_t exponent = 0;
    std::uint64_t significand = 0;
    bool operator==(const Parts&) const = default;
};

Parts parts_of(long double v)
{
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t sig;
    std::uint16_t top;
    std::memcpy(&sig, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    const int sign = top >> 15 ? -1 : 1;
    const int biased = top & 0x7fff;
    if (biased == 0x7fff) {
        if (sig << 1 != 0) return {0, 0, 0};  // a NaN, whatever its sign
        return {sign * 1, 0, 0};
    }
    if (sig == 0) return {sign * 2, 0, 0};
    if (biased == 0) {  // subnormal: sig * 2^-16445
        const int width = std::bit_width(sig);
        return {sign * 3, width - 16445, sig << (64 - width)};
    }
    return {sign * 3, biased - 16382, sig};
}

// The two software types to and from the x87 format.
PortableExtended to_soft(long double v, PortableExtended*)
{
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    std::uint64_t sig;
    std::uint16_t top;
    std::memcpy(&sig, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    return PortableExtended::from_x87(top, sig);
}

MpfrExtended to_soft(long double v, MpfrExtended*) { return MpfrExtended(v); }

long double to_x87(PortableExtended v)
{
    const std::uint64_t sig = v.x87_significand();
    const std::uint16_t top = v.x87_sign_exponent();
    long double x = 0;
    unsigned char bytes[sizeof x] = {};
    std::memcpy(bytes, &sig, 8);
    std::memcpy(bytes + 8, &top, 2);
    std::memcpy(&x, bytes, sizeof x);
    return x;
}

long double to_x87(MpfrExtended v) { return static_cast<long double>(v); }

template <typename T>
Parts parts_of(T v)
{
    return parts_of(to_x87(v));
}

std::string describe(long double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%La", v);
    return text;
}

std::uint64_t env_number(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 0) : fallback;
}

std::uint64_t sample_count() { return env_number("MIRADOR_EXTENDED_SAMPLES", 200000); }

Rng rng_for(const char* operation)
{
    std::uint64_t seed = env_number("MIRADOR_EXTENDED_SEED", 0x5eed0e17);
    for (const char* c = operation; *c; ++c) seed = seed * 1099511628211u + static_cast<unsigned char>(*c);
    return Rng(seed);
}

long double from_parts(bool negative, std::uint64_t significand, int exponent)
{
    // significand * 2^exponent, exactly (significand has at most 64 bits).
    return (negative ? -1 : 1) * std::ldexp(static_cast<long double>(significand), exponent);
}

// Operands of the kinds the drawing makes and of the kinds that break
// software arithmetic.
class Operands {
public:
    explicit Operands(Rng& rng) : rng_(rng) {}

    std::uint64_t bits() { return rng_(); }
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(rng_() % static_cast<std::uint64_t>(n)); }
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    bool coin() { return rng_() & 1; }

    // A full 64-bit significand, often with long runs of equal bits.
    std::uint64_t significand()
    {
        std::uint64_t s = bits();
        switch (below(4)) {
        case 0: s |= ~std::uint64_t(0) >> below(64); break;
        case 1: s &= ~(~std::uint64_t(0) >> below(64)); break;
        default: break;
        }
        return s | std::uint64_t(1) << 63;
    }

    double any_double()
    {
        switch (below(6)) {
        case 0: return std::bit_cast<double>((bits() & ~(std::uint64_t(0x7ff) << 52)) |
                                             std::uint64_t(between(0, 2)) << 52);  // subnormal or tiny
        case 1: return (coin() ? -1 : 1) * (DBL_MAX - std::ldexp(double(below(1 << 20)), 971 - 53));
        case 2: return std::bit_cast<double>(bits());  // anything, NaN and infinity included
        default: return std::ldexp(static_cast<double>(static_cast<std::int64_t>(bits()) >> between(0, 60)),
                                   between(-80, 40));
        }
    }

    long double extended()
    {
        const bool negative = coin();
        switch (below(8)) {
        case 0: return any_double();
        case 1: return from_parts(negative, significand(), between(-16445 - 63, -16382 - 63 + 70));
        case 2: return from_parts(negative, significand(), between(16300, 16384 - 64));
        case 3: return from_parts(negative, significand(), between(-16000, 16000));
        case 4: return negative ? -0.0L : 0.0L;
        default: return from_parts(negative, significand(), between(-100, 20));
        }
    }

    std::pair<long double, long double> for_sum()
    {
        const long double a = extended();
        switch (below(5)) {
        case 0: {  // a tie or a near tie at the 64th bit of a
            int e;
            std::frexp(a, &e);
            const long double half_ulp = std::ldexp(1.0L, e - 65 + between(-2, 2));
            // and sometimes a little more, in the last bits of b
            const long double more = coin() ? 1 + std::ldexp(1.0L, -between(1, 63)) : 1;
            return {a, (coin() ? half_ulp : -half_ulp) * (1 + below(3)) * more};
        }
        case 1:  // cancellation: b close to -a
            return {a, -(a + std::ldexp(a, -between(1, 70)) * (coin() ? 1 : -1))};
        case 2: {  // a double and an extended value, as in a running sum
            return {any_double(), a};
        }
        default: return {a, extended()};
        }
    }

    std::pair<long double, long double> for_product()
    {
        switch (below(4)) {
        case 0: {  // odd factors whose exact product has 65 bits: ties
            const long double a = static_cast<long double>((bits() >> 31) | 1 | std::uint64_t(1) << 32);
            const long double b = static_cast<long double>((bits() >> 32) | 1 | std::uint64_t(1) << 31);
            return {std::ldexp(a, between(-16400, 16300)) * (coin() ? 1 : -1), std::ldexp(b, between(-200, 60))};
        }
        case 1:  // results near the extended range's ends
            return {from_parts(coin(), significand(), between(-9000, -8000)),
                    from_parts(coin(), significand(), between(-8500, -7300))};
        case 2: return {any_double(), any_double()};
        default: return {extended(), extended()};
        }
    }

    std::pair<long double, long double> for_quotient()
    {
        switch (below(4)) {
        case 0: {  // quotients near +-2^31 and near halves below it
            const long double b = extended();
            const long double q = std::ldexp(1.0L, 31) * (coin() ? 1 : -1) + between(-3, 3) * 0.5L +
                                  std::ldexp(1.0L, -between(20, 40)) * between(-2, 2);
            return {q * b, b};
        }
        case 1:
            return {from_parts(coin(), significand(), between(-16400, -16300)),
                    from_parts(coin(), significand(), between(0, 200))};
        case 2: return {any_double(), any_double()};
        default: return {extended(), extended()};
        }
    }

    long double for_root()
    {
        switch (below(3)) {
        case 0: {  // a perfect square, or one or two units away from one
            const long double s = static_cast<long double>(bits() >> between(32, 62));
            const long double square = s * s;
            int e;
            std::frexp(square, &e);
            return std::ldexp(square + between(-2, 2) * std::ldexp(1.0L, e - 64), 2 * between(-8000, 8000));
        }
        case 1: {  // the rounded square of a 64-bit value, then one unit off
            const long double s = from_parts(false, significand(), between(-200, 100));
            const long double square = s * s;
            int e;
            std::frexp(square, &e);
            return square + between(-1, 1) * std::ldexp(1.0L, e - 64);
        }
        default: return extended();
        }
    }

    long double for_store()
    {
        const bool negative = coin();
        switch (below(5)) {
        case 0:  // around the largest double and the overflow threshold
            return from_parts(negative, (std::uint64_t(0x1fffff) << 43) + (bits() >> 40) - (1u << 23), 1024 - 64);
        case 1:  // the subnormal doubles and below, ties included
            return from_parts(negative, (significand() & ~(~std::uint64_t(0) >> between(0, 63))) |
                                            std::uint64_t(1) << 63,
                              between(-1074 - 64 - 2, -1022 - 64 + 2));
        case 2:  // ties at the 53rd bit
            return from_parts(negative, (bits() | std::uint64_t(1) << 63) >> 11 << 11 | 1u << 10,
                              between(-1100, 1000));
        default: return extended();
        }
    }

private:
    Rng& rng_;
};

template <typename T>
T portable(long double v)
{
    const T p = to_soft(v, static_cast<T*>(nullptr));
    EXPECT_EQ(parts_of(p), parts_of(v)) << describe(v);  // set from a long double exactly
    return p;
}

// Runs `check` on the sample and stops at the first few differences.
void over_sample(const char* operation, const std::function<bool(Operands&)>& check)
{
    Rng rng = rng_for(operation);
    Operands operands(rng);
    const std::uint64_t n = sample_count();
    int failures = 0;
    for (std::uint64_t i = 0; i < n && failures < 10; ++i) {
        if (!check(operands)) ++failures;
    }
    EXPECT_EQ(failures, 0) << operation;
}

template <typename T>
bool same(const char* op, long double a, long double b, long double x87, T soft)
{
    if (parts_of(soft) == parts_of(x87)) return true;
    ADD_FAILURE() << op << "(" << describe(a) << ", " << describe(b) << "): x87 " << describe(x87)
                  << ", software " << describe(to_x87(soft));
    return false;
}

template <typename T>
class SoftExtended : public ::testing::Test {};
using SoftTypes = ::testing::Types<PortableExtended, MpfrExtended>;
class SoftTypeNames {
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, PortableExtended> ? "Portable" : "Mpfr";
    }
};
TYPED_TEST_SUITE(SoftExtended, SoftTypes, SoftTypeNames);

TYPED_TEST(SoftExtended, Sum)
{
    over_sample("sum", [](Operands& o) {
        const auto [a, b] = o.for_sum();
        return same("+", a, b, a + b, portable<TypeParam>(a) + portable<TypeParam>(b));
    });
}

TYPED_TEST(SoftExtended, Difference)
{
    over_sample("difference", [](Operands& o) {
        const auto [a, b] = o.for_sum();
        return same("-", a, -b, a - -b, portable<TypeParam>(a) - portable<TypeParam>(-b));
    });
}

TYPED_TEST(SoftExtended, Product)
{
    over_sample("product", [](Operands& o) {
        const auto [a, b] = o.for_product();
        return same("*", a, b, a * b, portable<TypeParam>(a) * portable<TypeParam>(b));
    });
}

TYPED_TEST(SoftExtended, Quotient)
{
    over_sample("quotient", [](Operands& o) {
        const auto [a, b] = o.for_quotient();
        return same("/", a, b, a / b, portable<TypeParam>(a) / portable<TypeParam>(b));
    });
}

TYPED_TEST(SoftExtended, SquareRoot)
{
    over_sample("sqrt", [](Operands& o) {
        const long double a = o.for_root();
        return same("sqrt", a, 0, std::sqrt(a), sqrt(portable<TypeParam>(a)));
    });
}

TYPED_TEST(SoftExtended, Negation)
{
    over_sample("negation", [](Operands& o) {
        const long double a = o.extended();
        return same("-", a, 0, -a, -portable<TypeParam>(a));
    });
}

TYPED_TEST(SoftExtended, FromDouble)
{
    over_sample("from double", [](Operands& o) {
        const double d = o.any_double();
        const long double x87 = d;
        return same("from double", x87, 0, x87, TypeParam(d));
    });
    for (const double d : {0.0, -0.0, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, -HUGE_VAL})
        EXPECT_EQ(parts_of(TypeParam(d)), parts_of(static_cast<long double>(d))) << d;
}

TYPED_TEST(SoftExtended, FromLongDouble)
{
    over_sample("from long double", [](Operands& o) {
        const long double a = o.extended();
        return same("from long double", a, 0, a, TypeParam(a));
    });
}

TYPED_TEST(SoftExtended, FromIntegers)
{
    const std::int64_t values[] = {0, 1, -1, 2147483647, -2147483647 - 1, INT64_MAX, INT64_MIN};
    for (const std::int64_t v : values)
        EXPECT_EQ(parts_of(TypeParam(v)), parts_of(static_cast<long double>(v))) << v;
    EXPECT_EQ(parts_of(TypeParam(UINT64_MAX)), parts_of(static_cast<long double>(UINT64_MAX)));
    EXPECT_EQ(parts_of(TypeParam(2)), parts_of(2.0L));
}

TYPED_TEST(SoftExtended, StoreToDouble)
{
    over_sample("store", [](Operands& o) {
        const long double a = o.for_store();
        const double x87 = static_cast<double>(a);
        const double soft = static_cast<double>(portable<TypeParam>(a));
        if (std::bit_cast<std::uint64_t>(x87) == std::bit_cast<std::uint64_t>(soft) ||
            (std::isnan(x87) && std::isnan(soft)))
            return true;
        ADD_FAILURE() << "store " << describe(a) << ": x87 " << describe(x87) << ", portable "
                      << describe(soft);
        return false;
    });
}

TYPED_TEST(SoftExtended, Comparisons)
{
    over_sample("comparisons", [](Operands& o) {
        auto [a, b] = o.for_sum();
        if (o.coin()) b = a;
        if (o.below(4) == 0) b = o.any_double();
        const TypeParam pa = portable<TypeParam>(a), pb = portable<TypeParam>(b);
        const bool x87[] = {a == b, a != b, a < b, a <= b, a > b, a >= b};
        const bool soft[] = {pa == pb, pa != pb, pa < pb, pa <= pb, pa > pb, pa >= pb};
        if (std::memcmp(x87, soft, sizeof x87) == 0) return true;
        ADD_FAILURE() << "comparisons of " << describe(a) << " and " << describe(b);
        return false;
    });
}

// round_to_int32's steps: the range test against two exact doubles, then
// the nearest integer, ties to even.
TYPED_TEST(SoftExtended, NearestInteger)
{
    over_sample("nearest integer", [](Operands& o) {
        long double a = o.extended();
        if (o.coin()) {
            auto [n, d] = o.for_quotient();
            a = n / d;
        }
        if (o.coin()) a = o.between(-1 << 30, 1 << 30) * 0.5L + (o.between(-1, 1) * 0x1p-40L);
        if (o.below(4) == 0) {  // at the ends of the 32-bit range, and at 2^32
            const long double ends[] = {2147483647.5L, -2147483648.5L, 0x1p32L, -0x1p32L};
            a = ends[o.below(4)] + o.between(-4, 4) * 0.25L + o.between(-1, 1) * 0x1p-32L;
        }
        const TypeParam p = portable<TypeParam>(a);
        const bool x87_in = a >= -2147483648.5 && a < 2147483647.5;
        const bool soft_in = p >= -2147483648.5 && p < 2147483647.5;
        if (x87_in != soft_in) {
            ADD_FAILURE() << "range of " << describe(a);
            return false;
        }
        if (x87_in && std::llrint(a) != nearest_integer(p)) {
            ADD_FAILURE() << "nearest integer to " << describe(a);
            return false;
        }
        if constexpr (std::is_same_v<TypeParam, PortableExtended>) {
            // The portable type's own range test and integer in one step.
            std::int32_t n = 12345;
            const bool in = nearest_int32(p, n);
            if (in != x87_in || (in && n != std::llrint(a))) {
                ADD_FAILURE() << "nearest 32-bit integer to " << describe(a);
                return false;
            }
        }
        return true;
    });
}

TYPED_TEST(SoftExtended, Floor)
{
    over_sample("floor", [](Operands& o) {
        const long double a = o.coin() ? o.extended() : o.between(-1000, 1000) * 0.1L;
        return same("floor", a, 0, std::floor(a), floor(portable<TypeParam>(a)));
    });
}

// A decimal text: random digits, or the exact expansion of a value halfway
// between two neighbouring extended values, or one digit off it.
std::string decimal_text(Operands& o)
{
    char text[256];
    if (o.below(3) != 0) {
        mpfr_t mid;
        mpfr_init2(mid, 66);
        const std::uint64_t sig = o.significand();
        static_assert(sizeof(unsigned long) == sizeof sig);
        mpfr_set_ui(mid, static_cast<unsigned long>(sig), MPFR_RNDN);
        mpfr_mul_2ui(mid, mid, 1, MPFR_RNDN);
        mpfr_add_ui(mid, mid, 1, MPFR_RNDN);  // 2 sig + 1: a midpoint
        const int e = o.coin() ? o.between(-66 - 40, -66 + 40) : o.between(16384 - 66 - 3, 16384 - 65);
        if (e >= 0) mpfr_mul_2ui(mid, mid, static_cast<unsigned long>(e), MPFR_RNDN);
        else mpfr_div_2ui(mid, mid, static_cast<unsigned long>(-e), MPFR_RNDN);
        mpfr_snprintf(text, sizeof text, "%.160Re", mid);  // enough digits to be exact here
        mpfr_clear(mid);
        std::string s(text);
        const std::size_t e_at = s.find('e');
        std::string digits = s.substr(0, e_at), exponent = s.substr(e_at);
        while (digits.back() == '0') digits.pop_back();
        if (o.coin()) {  // nudge the last digit
            char& last = digits.back();
            if (last != '.') last = last == '9' ? '8' : static_cast<char>(last + 1);
        }
        return (o.coin() ? "-" : "") + digits + exponent;
    }
    const int length = o.between(1, 30);
    std::string s = o.coin() ? "-" : "";
    for (int i = 0; i < length; ++i) s.push_back(static_cast<char>('0' + o.below(10)));
    if (o.coin()) s.insert(s.size() - static_cast<std::size_t>(o.below(length)), ".");
    if (o.coin()) s += "e" + std::to_string(o.coin() ? o.between(-4960, 4940) : o.between(-30, 30));
    return s;
}

TYPED_TEST(SoftExtended, TextToNumber)
{
    over_sample("text", [](Operands& o) {
        const std::string text = decimal_text(o);
        const char* end = text.data() + text.size();
        long double x87 = 7;
        TypeParam soft = 7;
        const auto r1 = std::from_chars(text.data(), end, x87);
        const auto r2 = from_chars(text.data(), end, soft);
        if (r1.ec != r2.ec || r1.ptr != r2.ptr) {
            ADD_FAILURE() << "result of parsing " << text;
            return false;
        }
        if (r1.ec == std::errc::result_out_of_range) return true;  // only overflow can differ
        return same(text.c_str(), 0, 0, x87, soft);
    });
}

// Texts of thousands of digits: the exact expansions of points halfway
// between two neighbouring subnormal values (up to about 11,500 significant
// digits), alone, with a non-zero digit far beyond them, and with zeros
// beyond them; past the most digits any rounding needs, further digits count
// only as being there.
TYPED_TEST(SoftExtended, LongTexts)
{
    Rng rng = rng_for("long texts");
    Operands o(rng);
    for (int i = 0; i < 60; ++i) {
        // (2 m + 1) 2^(k - 16446): halfway between two subnormal values for
        // m below 2^63 and k = 0, between two normal ones for m of 64 bits.
        const bool normal = o.coin();
        const std::uint64_t m = normal ? o.significand() : o.significand() >> o.between(1, 63);
        const int k = normal ? static_cast<int>(o.between(0, 40)) : 0;
        mpfr_t mid;
        mpfr_init2(mid, 66);
        mpfr_set_ui(mid, static_cast<unsigned long>(m), MPFR_RNDN);
        mpfr_mul_2ui(mid, mid, 1, MPFR_RNDN);
        mpfr_add_ui(mid, mid, 1, MPFR_RNDN);
        mpfr_div_2ui(mid, mid, static_cast<unsigned long>(16446 - k), MPFR_RNDN);
        std::string text(20000, '\0');  // 16,446 decimals are exact
        const int n = mpfr_snprintf(text.data(), text.size(), "%.16500Rf", mid);
        mpfr_clear(mid);
        text.resize(static_cast<std::size_t>(n));
        while (text.back() == '0') text.pop_back();
        std::string variants[] = {text, text + std::string(3000, '0') + "1", text + std::string(3000, '0'),
                                  "-" + text, "1" + text.substr(1)};
        for (const std::string& t : variants) {
            long double x87 = 7;
            TypeParam soft = 7;
            const auto r1 = std::from_chars(t.data(), t.data() + t.size(), x87);
            const auto r2 = from_chars(t.data(), t.data() + t.size(), soft);
            ASSERT_EQ(r1.ptr, r2.ptr);
            ASSERT_EQ(r1.ec, r2.ec) << t.substr(0, 40);
            if (r1.ec == std::errc{}) {
                ASSERT_TRUE(same(t.substr(0, 40).c_str(), 0, 0, x87, soft));
            }
        }
    }
}

TYPED_TEST(SoftExtended, LimitsAndFaults)
{
    const long double big = LDBL_MAX, tiny = LDBL_TRUE_MIN;
    EXPECT_EQ(parts_of(portable<TypeParam>(big) * 2), parts_of(big * 2));         // overflow to infinity
    EXPECT_EQ(parts_of(portable<TypeParam>(big) + portable<TypeParam>(big) * 0x1p-64L), parts_of(big + big * 0x1p-64L));
    EXPECT_EQ(parts_of(portable<TypeParam>(tiny) / 2), parts_of(tiny / 2));       // a tie, to even: +0
    EXPECT_EQ(parts_of(portable<TypeParam>(tiny) * 1.5), parts_of(tiny * 1.5L));  // a tie, to even: 2 tiny
    EXPECT_EQ(parts_of(TypeParam(0) / 0), parts_of(0.0L / 0.0L));
    EXPECT_EQ(parts_of(TypeParam(-1) / 0.0), parts_of(-1.0L / 0.0L));
    EXPECT_EQ(parts_of(sqrt(TypeParam(-0.0))), parts_of(-0.0L));
    EXPECT_EQ(parts_of(sqrt(TypeParam(-1))), parts_of(std::sqrt(-1.0L)));
    EXPECT_EQ(parts_of(TypeParam(1) - 1), parts_of(1.0L - 1));  // +0
    EXPECT_EQ(parts_of(TypeParam(-0.0) - 0.0), parts_of(-0.0L - 0.0L));
    const TypeParam nan = TypeParam(0) / 0;
    EXPECT_TRUE(nan != nan);
    EXPECT_FALSE(nan == nan || nan < 0 || nan >= 0);
    EXPECT_EQ(static_cast<std::uint64_t>(TypeParam(12345.9)), 12345u);
    EXPECT_EQ(std::numeric_limits<TypeParam>::digits, 64);
}

// Operands at the edges of the steps' rounding, which the sample rarely
// meets: the sum's carry into the rest, bits shifted out of a sum at the top
// of the range, quotients just off halfway between two values (which no
// quotient is), square roots of the largest significands (whose rounding
// never carries into a 65th bit).
TYPED_TEST(SoftExtended, RoundingEdges)
{
    constexpr std::uint64_t top = std::uint64_t(1) << 63, ones = ~std::uint64_t(0);
    struct Case {
        const char* name;
        char op;  // + - / or r (square root of a)
        long double a, b;
    };
    const Case cases[] = {
        // 1 - 2^-64 plus b with a carry out of the 64 bits: b's bits below
        // a's last one move down by one into the rest.
        {"carry, distance 1", '+', from_parts(false, ones, 0), from_parts(false, top + 1, -1)},
        {"carry, distance 62, a tie to even", '+', from_parts(false, ones, 0), from_parts(false, top, -62)},
        {"carry, distance 62, just above a tie", '+', from_parts(false, ones, 0), from_parts(false, top + 1, -62)},
        {"carry, distance 62, the rest's top bit", '+', from_parts(false, ones, 0),
         from_parts(false, top | top >> 2, -62)},
        {"carry, distance 63, b's last bit", '+', from_parts(false, ones, 0), from_parts(false, top + 1, -63)},
        // Near the largest exponent, b's last bit shifted out 63 places
        // turns a tie into more than one.
        {"largest exponent, a bit shifted out", '+', from_parts(false, top + 1, 16383 - 63),
         from_parts(false, top | top >> 1 | 1, 16383 - 126)},
        {"next exponent, a bit shifted out", '+', from_parts(false, top + 1, 16382 - 63),
         from_parts(false, top | top >> 1 | 1, 16382 - 126)},
        {"largest exponent, a bit shifted out, subtracted", '-', from_parts(false, ones, 16383 - 63),
         from_parts(false, top | top >> 1 | 1, 16383 - 126)},
        // Each a 2^64 a / b whose remainder is 1 off half of b (2^65 a =
        // (2 q + 1) b +- 1, the top bit clear) or 1 off 0 or b (the top bit
        // set), where a tie would round the other way.
        {"quotient just above halfway", '/', from_parts(false, 0xcc103cf0f764d436, 0),
         from_parts(false, 0xe513270e269e0d37, 0)},
        {"quotient just below halfway", '/', from_parts(false, 0x9a6acc2fcc57d6ca, 0),
         from_parts(false, 0xd23f0824128b2f33, 0)},
        {"quotient with its top bit, just above halfway", '/', from_parts(false, 0xab6ce8959d810ca2, 0),
         from_parts(false, 0x90c192cfd3ac94af, 0)},
        {"quotient with its top bit, just below halfway", '/', from_parts(false, 0x9e2a7e05b5f42f73, 0),
         from_parts(false, 0x9818e811892f902b, 0)},
        {"exact quotient", '/', 1.125L, 1.5L},
        // For the largest significand at an odd exponent n - r^2 = r: just
        // below r + 1/2.
        {"root of the largest significand", 'r', from_parts(false, ones, 0), 0},
        {"root of the largest significand, even exponent", 'r', from_parts(false, ones, 1), 0},
        {"root of the largest value", 'r', LDBL_MAX, 0},
        {"root of the next significand down", 'r', from_parts(false, ones - 1, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TypeParam a = portable<TypeParam>(c.a), b = portable<TypeParam>(c.b);
        switch (c.op) {
        case '+': same("+", c.a, c.b, c.a + c.b, a + b); break;
        case '-': same("-", c.a, c.b, c.a - c.b, a - b); break;
        case '/': same("/", c.a, c.b, c.a / c.b, a / b); break;
        default: same("sqrt", c.a, 0, std::sqrt(c.a), sqrt(a)); break;
        }
    }
}

// The 128-bit steps that processors without a 64 by 64 bit product or a 128
// by 64 bit division (WebAssembly among them) take in 32-bit halves, against
// the compiler's own 128-bit arithmetic here: the sample, and the operands
// at the ends of their ranges.
TEST(WideArithmetic, HalvesEqualTheProcessors)
{
    __extension__ typedef unsigned __int128 Native;
    using extended_detail::divide_in_halves;
    using extended_detail::multiply_in_halves;
    constexpr std::uint64_t top = std::uint64_t(1) << 63, ones = ~std::uint64_t(0);
    const auto check = [](std::uint64_t a, std::uint64_t b, std::uint64_t high, std::uint64_t low,
                          std::uint64_t divisor) {
        const Native product = Native(a) * b;
        const extended_detail::Wide halves = multiply_in_halves(a, b);
        const Native numerator = Native(high) << 64 | low;
        std::uint64_t quotient = 0, remainder = 0;
        divide_in_halves(high, low, divisor, quotient, remainder);
        const bool same = halves.high() == std::uint64_t(product >> 64) && halves.low() == std::uint64_t(product) &&
                          quotient == std::uint64_t(numerator / divisor) && remainder == std::uint64_t(numerator % divisor);
        EXPECT_TRUE(same) << std::hex << a << " * " << b << ", " << high << ":" << low << " / " << divisor;
        return same;
    };
    const std::uint64_t ends[] = {0, 1, 0xffffffff, std::uint64_t(1) << 32, top, top + 1, ones - 1, ones,
                                  0x80000000ffffffff, 0xffffffff00000000, 0xfffffffe00000001};
    for (const std::uint64_t a : ends) {
        for (const std::uint64_t b : ends) {
            for (const std::uint64_t d : ends) {
                if (d < top) continue;
                for (const std::uint64_t low : ends) {
                    check(a, b, std::min(a, d - 1), low, d);
                    check(a, b, d - 1, low, d);
                }
            }
        }
    }
    Rng rng = rng_for("WideArithmetic");
    int failures = 0;
    for (std::uint64_t i = 0, n = sample_count(); i < n && failures < 10; ++i) {
        const std::uint64_t a = rng(), b = rng(), d = rng() | top;
        // Numerators near a multiple of the divisor, where a quotient digit's
        // estimate is most often too large, as well as arbitrary ones.
        std::uint64_t high = rng() % d, low = rng();
        if (i % 2 == 0) {
            const Native near = Native(d) * (rng() & ~top) + (rng() % 5) - 2;
            high = std::uint64_t(near >> 64) < d ? std::uint64_t(near >> 64) : high;
            low = std::uint64_t(near);
        }
        if (!check(a, b, high, low, d)) ++failures;
    }
}

}  // namespace
}  // namespace mirador
