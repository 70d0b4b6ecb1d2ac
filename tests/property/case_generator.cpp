// SPDX-License-Identifier: MIT
#include "case_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace mirador::property
{

namespace
{

// The run's seed when the environment names none.
constexpr std::uint64_t kDefaultSeed = 0x6d69726164'6f7233ULL;

// One step of splitmix64, to spread nearby seeds far apart.
std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// An unsigned number from the environment, or `fallback` when unset. A value
// that is not a number is a mistake in the replay command: say so and stop.
std::uint64_t env_number(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    std::string_view s(text);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (error != std::errc() || end != s.data() + s.size()) {
        std::fprintf(stderr, "%s=%s is not a number\n", name, text);
        std::exit(2);
    }
    return value;
}

Vec3 direction(double x, double y, double z) { return {x, y, z}; }

// A random finite vector of three small dyadic components, not all zero.
Vec3 nonzero_direction(Rng& rng)
{
    for (;;) {
        const Vec3 v = direction(dyadic(rng, 32, 2), dyadic(rng, 32, 2), dyadic(rng, 32, 2));
        if (v.x != 0 || v.y != 0 || v.z != 0) return v;
    }
}

double squared_length(const Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// A positive dyadic number in (0, max] with two fraction bits.
double positive(Rng& rng, std::int64_t max_quarters)
{
    return double(uniform(rng, 1, max_quarters)) / 4;
}

// A magnitude near the top of the double range, of either sign.
double huge(Rng& rng)
{
    const double m = 1 + double(uniform(rng, 0, 1 << 20)) / double(1 << 20);  // in [1, 2]
    const double v = std::ldexp(m, int(uniform(rng, 1000, 1023)));
    const double finite = std::isfinite(v) ? v : std::numeric_limits<double>::max();
    return one_in(rng, 2) ? -finite : finite;
}

// A magnitude near the bottom of the double range, subnormals included.
double tiny(Rng& rng)
{
    const double v = std::ldexp(double(uniform(rng, 1, 1 << 10)), int(uniform(rng, -1074, -1000)));
    return one_in(rng, 2) ? -v : v;
}

// Every double of the parameter set that a damage may replace.
std::vector<double*> numbers_of(ViewParams& p)
{
    std::vector<double*> numbers;
    for (const FieldDescriptor& field : kFields) numbers.push_back(&field.value(p));
    return numbers;
}

}  // namespace

Replay replay_settings(int default_case_count)
{
    Replay r;
    r.seed = env_number("MIRADOR_PROPERTY_SEED", kDefaultSeed);
    const std::uint64_t count =
        env_number("MIRADOR_PROPERTY_CASES", std::uint64_t(default_case_count));
    r.case_count = int(std::min<std::uint64_t>(count, 100'000'000));
    if (std::getenv("MIRADOR_PROPERTY_CASE") != nullptr) {
        r.first_case =
            int(std::min<std::uint64_t>(env_number("MIRADOR_PROPERTY_CASE", 0), 100'000'000));
        r.case_count = 1;
    }
    return r;
}

std::uint64_t case_seed(std::uint64_t run_seed, const std::string& property, int index)
{
    std::uint64_t h = mix(run_seed);
    for (const char c : property)
        h = mix(h ^ std::uint8_t(c));
    return mix(h ^ std::uint64_t(index));
}

std::int64_t uniform(Rng& rng, std::int64_t lo, std::int64_t hi)
{
    const std::uint64_t span = std::uint64_t(hi) - std::uint64_t(lo) + 1;  // 0 means all 2^64
    if (span == 0) return std::int64_t(rng());
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                                std::numeric_limits<std::uint64_t>::max() % span;
    std::uint64_t x;
    do {
        x = rng();
    } while (x >= limit);
    return std::int64_t(std::uint64_t(lo) + x % span);
}

bool one_in(Rng& rng, int n) { return uniform(rng, 1, n) == 1; }

double dyadic(Rng& rng, std::int64_t max_units, int frac_bits)
{
    const std::int64_t scale = std::int64_t(1) << frac_bits;
    return std::ldexp(double(uniform(rng, -max_units * scale, max_units * scale)), -frac_bits);
}

Case sensible_camera(Rng& rng, bool parallel)
{
    Case c;
    ViewParams& p = c.params;
    p.projection = parallel ? Projection::Parallel : Projection::Perspective;
    p.vrp = {dyadic(rng, 32, 2), dyadic(rng, 32, 2), dyadic(rng, 32, 2)};
    p.vpn = nonzero_direction(rng);
    // VUP at least about 18 degrees away from VPN's line.
    for (;;) {
        p.vup = nonzero_direction(rng);
        const Vec3 a = p.vup, b = p.vpn;
        const Vec3 cross =
            direction(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        if (squared_length(cross) >= 0.1 * squared_length(a) * squared_length(b)) break;
    }
    p.window.u_min = dyadic(rng, 32, 2);
    p.window.u_max = p.window.u_min + positive(rng, 256);
    p.window.v_min = dyadic(rng, 32, 2);
    p.window.v_max = p.window.v_min + positive(rng, 256);
    p.prp.x = dyadic(rng, 32, 2);
    p.prp.y = dyadic(rng, 32, 2);
    if (parallel) {
        p.prp.z = one_in(rng, 2) ? positive(rng, 400) : -positive(rng, 400);
        p.planes.front = dyadic(rng, 32, 2);
    } else {
        p.prp.z = positive(rng, 400);
        p.planes.front = p.prp.z - positive(rng, 400);
    }
    p.planes.back = p.planes.front - positive(rng, 400);

    // Mostly ordinary window sizes, now and then a very small one.
    const std::int64_t max_side = one_in(rng, 8) ? 4 : 2000;
    const auto width = std::int32_t(uniform(rng, 1, max_side));
    const auto height = std::int32_t(uniform(rng, 1, max_side));
    p.viewport = {0, width, 0, height};
    c.client_height = height;
    fill_model(rng, p.vrp, c.model);
    return c;
}

void fill_model(Rng& rng, const Vec3& around, WireModel& model)
{
    model.vertex_count =
        std::int32_t(one_in(rng, 4) ? kMaxVertices : uniform(rng, 0, kMaxVertices));
    const std::int64_t reach_quarters = 4 * uniform(rng, 1, 128);
    for (int i = 0; i < kMaxVertices; ++i) {
        Vec4& v = model.vertices[std::size_t(i)];
        if (i > 0 && i < model.vertex_count && one_in(rng, 10)) {
            // A vertex on top of an earlier one: zero-length edges.
            v = model.vertices[std::size_t(uniform(rng, 0, i - 1))];
            continue;
        }
        const auto coordinate = [&](double centre) {
            return centre + double(uniform(rng, -reach_quarters, reach_quarters)) / 4;
        };
        v = {coordinate(around.x), coordinate(around.y), coordinate(around.z), 1};
    }
    model.edge_count = model.vertex_count == 0
                           ? 0
                           : std::int32_t(one_in(rng, 4) ? kMaxEdges : uniform(rng, 0, kMaxEdges));
    for (int i = 0; i < kMaxEdges; ++i) {
        Edge& e = model.edges[std::size_t(i)];
        if (i < model.edge_count) {
            e.from = std::uint8_t(uniform(rng, 1, model.vertex_count));
            e.to = std::uint8_t(uniform(rng, 1, model.vertex_count));
        } else {
            // Never read: any byte at all.
            e.from = std::uint8_t(uniform(rng, 0, 255));
            e.to = std::uint8_t(uniform(rng, 0, 255));
        }
    }
}

Case degenerate_case(Rng& rng)
{
    Case c = sensible_camera(rng, one_in(rng, 2));
    ViewParams& p = c.params;
    WireModel& m = c.model;
    const int damages = int(uniform(rng, 1, 3));
    for (int d = 0; d < damages; ++d) {
        switch (uniform(rng, 0, 16)) {
            case 0:  // no view-plane normal
                p.vpn = direction(0, 0, 0);
                break;
            case 1:  // VUP exactly along VPN's line, or none at all
                if (one_in(rng, 3)) {
                    p.vup = direction(0, 0, 0);
                } else {
                    const double k =
                        std::ldexp(double(uniform(rng, 1, 8)), int(uniform(rng, -2, 2)));
                    const double s = one_in(rng, 2) ? -k : k;
                    p.vup = direction(s * p.vpn.x, s * p.vpn.y, s * p.vpn.z);
                    if (!std::isfinite(p.vup.x) || !std::isfinite(p.vup.y) ||
                        !std::isfinite(p.vup.z)) {
                        p.vup = p.vpn;  // a huge VPN: VUP is VPN itself
                    }
                }
                break;
            case 2:  // PRP on the view plane, beside or in line with the window's centre
                p.prp.z = 0;
                if (one_in(rng, 2)) p.prp.x = (p.window.u_min + p.window.u_max) / 2;
                break;
            case 3:
                p.window.u_max = p.window.u_min;
                break;
            case 4:
                p.window.v_max = p.window.v_min;
                break;
            case 5:
                p.planes.front = p.planes.back;
                break;
            case 6:  // the back plane through the eye
                p.planes.back = p.prp.z;
                break;
            case 7:  // front and back planes one step apart: z_min may round to -1
                p.planes.front = std::nextafter(p.planes.back, std::numeric_limits<double>::infinity());
                break;
            case 8: {  // a parameter near the largest double
                auto numbers = numbers_of(p);
                *numbers[std::size_t(uniform(rng, 0, std::int64_t(numbers.size()) - 1))] =
                    huge(rng);
                break;
            }
            case 9: {  // a parameter near the smallest double
                auto numbers = numbers_of(p);
                *numbers[std::size_t(uniform(rng, 0, std::int64_t(numbers.size()) - 1))] =
                    tiny(rng);
                break;
            }
            case 10:  // vertices far out
                for (int i = int(uniform(rng, 1, 5)); i > 0; --i) {
                    Vec4& v = m.vertices[std::size_t(uniform(rng, 0, kMaxVertices - 1))];
                    (one_in(rng, 3) ? v.x : one_in(rng, 2) ? v.y : v.z) = huge(rng);
                }
                break;
            case 11:  // vertices whose w is not 1
                for (int i = int(uniform(rng, 1, 5)); i > 0; --i) {
                    Vec4& v = m.vertices[std::size_t(uniform(rng, 0, kMaxVertices - 1))];
                    v.w = one_in(rng, 2) ? 0.0 : one_in(rng, 2) ? huge(rng) : dyadic(rng, 4, 2);
                }
                break;
            case 12:  // edges that name no vertex in use
                for (int i = int(uniform(rng, 1, 10)); i > 0; --i) {
                    Edge& e = m.edges[std::size_t(uniform(rng, 0, kMaxEdges - 1))];
                    const std::int64_t first_unused =
                        std::clamp<std::int32_t>(m.vertex_count, 0, 254) + 1;
                    (one_in(rng, 2) ? e.from : e.to) =
                        one_in(rng, 2) ? std::uint8_t(0)
                                       : std::uint8_t(uniform(rng, first_unused, 255));
                }
                break;
            case 13:  // counts beyond the capacity or below zero
                if (one_in(rng, 2)) {
                    m.vertex_count = one_in(rng, 2) ? std::numeric_limits<std::int32_t>::max()
                                                    : std::int32_t(uniform(rng, -1000, 200));
                } else {
                    m.edge_count = one_in(rng, 2) ? std::numeric_limits<std::int32_t>::min()
                                                  : std::int32_t(uniform(rng, -1000, 200));
                }
                break;
            case 14:  // a client height at the ends of the integer range
                c.client_height = one_in(rng, 2) ? std::numeric_limits<std::int32_t>::max()
                                                 : std::numeric_limits<std::int32_t>::min();
                break;
            case 15:  // a viewport at the end of the integer range
                (one_in(rng, 2) ? p.viewport.x_max : p.viewport.y_max) =
                    std::numeric_limits<std::int32_t>::max();
                break;
            default:
                p.projection = p.projection == Projection::Parallel ? Projection::Perspective
                                                                    : Projection::Parallel;
                break;
        }
    }
    return c;
}

std::string describe(const ViewParams& p, std::int32_t client_height)
{
    std::string out;
    const auto add = [&](const char* name, double v) {
        char text[64];
        std::snprintf(text, sizeof text, " %s=%a", name, v);
        out += text;
    };
    out += p.projection == Projection::Parallel ? "parallel" : "perspective";
    ViewParams copy = p;
    for (const FieldDescriptor& field : kFields) add(field.name.data(), field.value(copy));
    out += " viewport=" + std::to_string(p.viewport.x_min) + "," + std::to_string(p.viewport.x_max) +
           "," + std::to_string(p.viewport.y_min) + "," + std::to_string(p.viewport.y_max);
    out += " client_height=" + std::to_string(client_height);
    return out;
}

}  // namespace mirador::property
