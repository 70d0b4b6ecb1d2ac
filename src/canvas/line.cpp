// SPDX-License-Identifier: MIT
#include "canvas/line.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <utility>

namespace mirador {
namespace {

// Products of a 33-bit length with a 34-bit coordinate difference need more
// than 64 bits.
__extension__ typedef __int128 Wide;

// Quotients rounded towards minus and plus infinity (d > 0).
template <typename Int>
Int floor_div(Int n, Int d)
{
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
template <typename Int>
Int ceil_div(Int n, Int d)
{
    return -floor_div(-n, d);
}

// Where a line's pixels go in an Image (or in 32-bit pixels): pixel (u, v)
// is at origin + u * u_step + v * v_step.
template <typename Value>
class StepCursor {
public:
    StepCursor(Value* origin, std::ptrdiff_t u_step, std::ptrdiff_t v_step, Value colour)
        : origin_(origin), u_step_(u_step), v_step_(v_step), colour_(colour)
    {
    }
    void start(std::int64_t u, std::int64_t v) { p_ = origin_ + u * u_step_ + v * v_step_; }
    void next_u() { p_ += u_step_; }
    void next_v() { p_ += v_step_; }
    void previous_v() { p_ -= v_step_; }
    void put() { *p_ = colour_; }

private:
    Value* origin_;
    std::ptrdiff_t u_step_, v_step_;
    Value colour_;
    Value* p_ = nullptr;
};
using ByteCursor = StepCursor<ColourIndex>;

// The same in a PackedImage, where u is x in a flat line and y in a steep one.
template <bool Flat>
class PackedCursor {
public:
    PackedCursor(PackedImage& image, ColourIndex colour) : image_(image), colour_(colour) {}
    void start(std::int64_t u, std::int64_t v)
    {
        x_ = std::int32_t(Flat ? u : v);
        y_ = std::int32_t(Flat ? v : u);
    }
    void next_u() { Flat ? ++x_ : ++y_; }
    void next_v() { Flat ? ++y_ : ++x_; }
    void previous_v() { Flat ? --y_ : --x_; }
    void put() { image_.set(x_, y_, colour_); }

private:
    PackedImage& image_;
    ColourIndex colour_;
    std::int32_t x_ = 0, y_ = 0;
};

// A line in major (u) and minor (v) coordinates, u0 <= u1, |v1 - v0| <=
// u1 - u0, on a picture of u in [0, u_size) and v in [0, v_size), drawn
// through `cursor`.
//
// At step t = u - u0 in [0, du] the exact minor offset is t * dv / du; the
// pixel's offset is the nearest integer with ties down:
//   f(t) = ceil((2 t dv - du) / (2 du)),
// so f(0) = 0 and f(du) = dv. f is monotonic, and the row (or column)
// condition 0 <= v0 + f(t) <= v_size - 1 becomes, with k = -v0 and
// K = v_size - 1 - v0,
//   du (2k - 1) < 2 t dv <= du (2K + 1),
// a range of t found by division; the pixels are then stepped from there.
// Int holds every product of the computation.
template <typename Int, typename Cursor>
void draw_major_in(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1,
                   std::int64_t u_size, std::int64_t v_size, Cursor cursor)
{
    const std::int64_t du = u1 - u0;
    const std::int64_t dv = v1 - v0;
    // Steps whose u lies inside the picture.
    Int t_first = std::max<Int>(0, -u0);
    Int t_last = std::min<Int>(du, u_size - 1 - u0);
    // Steps whose v lies inside it.
    const Int low = Int(du) * (2 * Int(-v0) - 1);
    const Int high = Int(du) * (2 * (Int(v_size) - 1 - v0) + 1);
    if (dv > 0) {
        t_first = std::max(t_first, floor_div(low, 2 * Int(dv)) + 1);
        t_last = std::min(t_last, floor_div(high, 2 * Int(dv)));
    } else if (dv < 0) {
        // Dividing by 2 dv < 0 turns both inequalities round.
        t_first = std::max(t_first, ceil_div(-high, -2 * Int(dv)));
        t_last = std::min(t_last, ceil_div(-low, -2 * Int(dv)) - 1);
    } else if (v0 < 0 || v0 >= v_size) {
        return;
    }
    if (t_first > t_last) return;

    // f(t_first) and the remainder r = (2 t dv - du) - 2 du f, in (-2 du, 0].
    const Int numerator = 2 * t_first * dv - du;
    const Int f = du == 0 ? 0 : ceil_div(numerator, 2 * Int(du));
    std::int64_t r = du == 0 ? 0 : std::int64_t(numerator - 2 * Int(du) * f);
    const std::int64_t u = std::int64_t(u0 + t_first);
    const std::int64_t v = std::int64_t(v0 + f);
    cursor.start(u, v);
    std::int64_t n = std::int64_t(t_last - t_first);
    const std::int64_t twice_du = 2 * du;
    const std::int64_t twice_dv = 2 * dv;
    cursor.put();
    if (dv >= 0) {
        while (n-- > 0) {
            cursor.next_u();
            r += twice_dv;
            if (r > 0) {
                r -= twice_du;
                cursor.next_v();
            }
            cursor.put();
        }
    } else {
        while (n-- > 0) {
            cursor.next_u();
            r += twice_dv;
            if (r <= -twice_du) {
                r += twice_du;
                cursor.previous_v();
            }
            cursor.put();
        }
    }
}

// Lines whose coordinates and picture stay below 2^28 in magnitude (every
// line of a window) compute in 64 bits; the products of others need 128.
template <typename Cursor>
void draw_major(std::int64_t u0, std::int64_t v0, std::int64_t u1, std::int64_t v1,
                std::int64_t u_size, std::int64_t v_size, Cursor cursor)
{
    constexpr std::int64_t kSmall = std::int64_t(1) << 28;
    const auto small = [](std::int64_t c) { return c > -kSmall && c < kSmall; };
    if (small(u0) && small(v0) && small(u1) && small(v1) && small(u_size) && small(v_size)) {
        draw_major_in<std::int64_t>(u0, v0, u1, v1, u_size, v_size, cursor);
    } else {
        draw_major_in<Wide>(u0, v0, u1, v1, u_size, v_size, cursor);
    }
}

// The line's end points in drawing order, and whether it is flat; false for
// a picture without pixels.
bool prepare(std::int32_t width, std::int32_t height, Pixel& a, Pixel& b, bool& flat)
{
    if (width == 0 || height == 0) return false;
    const std::int64_t dx = std::int64_t(b.x) - a.x;
    const std::int64_t dy = std::int64_t(b.y) - a.y;
    flat = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // Drawn in the direction of growing major coordinate; the pixels do not
    // depend on the direction.
    if (flat ? dx < 0 : dy < 0) std::swap(a, b);
    return true;
}

}  // namespace

void draw_line(Image& image, Pixel a, Pixel b, ColourIndex colour)
{
    bool flat = true;
    if (!prepare(image.width(), image.height(), a, b, flat)) return;
    const std::ptrdiff_t row = image.width();
    if (flat) {
        draw_major(a.x, a.y, b.x, b.y, image.width(), image.height(), ByteCursor(image.pixels(), 1, row, colour));
    } else {
        draw_major(a.y, a.x, b.y, b.x, image.height(), image.width(), ByteCursor(image.pixels(), row, 1, colour));
    }
}

void draw_line(const PixelRows32& picture, Pixel a, Pixel b, std::uint32_t value)
{
    bool flat = true;
    if (!prepare(picture.width, picture.height, a, b, flat)) return;
    using Cursor = StepCursor<std::uint32_t>;
    if (flat) {
        draw_major(a.x, a.y, b.x, b.y, picture.width, picture.height, Cursor(picture.pixels, 1, picture.stride, value));
    } else {
        draw_major(a.y, a.x, b.y, b.x, picture.height, picture.width, Cursor(picture.pixels, picture.stride, 1, value));
    }
}

void fill_area(const PixelRows32& picture, const PixelArea& area, std::uint32_t value)
{
    // The C library's wide-character fill is its fastest fill of 32-bit
    // words (a plain loop is one store a pixel unless vectorised).
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
    if (area.width <= 0) return;
    const auto word = static_cast<wchar_t>(value);
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
        std::wmemset(reinterpret_cast<wchar_t*>(picture.pixels + y * picture.stride + area.x), word,
                     static_cast<std::size_t>(area.width));
    }
}

void draw_line(const PixelRows32& picture, const PixelArea& area, Pixel a, Pixel b, std::uint32_t value)
{
    bool flat = true;
    if (!prepare(area.width, area.height, a, b, flat)) return;
    // The line moved with the area's corner to the origin: a line's pixels
    // move with its end points, ties and all. In 64 bits, which hold any end
    // point moved so.
    const std::int64_t ax = std::int64_t(a.x) - area.x, ay = std::int64_t(a.y) - area.y;
    const std::int64_t bx = std::int64_t(b.x) - area.x, by = std::int64_t(b.y) - area.y;
    std::uint32_t* const corner = picture.pixels + area.y * picture.stride + area.x;
    using Cursor = StepCursor<std::uint32_t>;
    if (flat) {
        draw_major(ax, ay, bx, by, area.width, area.height, Cursor(corner, 1, picture.stride, value));
    } else {
        draw_major(ay, ax, by, bx, area.height, area.width, Cursor(corner, picture.stride, 1, value));
    }
}

void draw_line(PackedImage& image, Pixel a, Pixel b, ColourIndex colour)
{
    bool flat = true;
    if (!prepare(image.width(), image.height(), a, b, flat)) return;
    if (flat) {
        draw_major(a.x, a.y, b.x, b.y, image.width(), image.height(), PackedCursor<true>(image, colour));
    } else {
        draw_major(a.y, a.x, b.y, b.x, image.height(), image.width(), PackedCursor<false>(image, colour));
    }
}

void draw_wide_line(Image& image, Pixel a, Pixel b, ColourIndex colour, int width)
{
    const bool flat = std::llabs(std::int64_t(b.x) - a.x) >= std::llabs(std::int64_t(b.y) - a.y);
    const auto sat = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (int k = 0; k < std::max(1, width); ++k) {
        const std::int64_t o = k % 2 == 1 ? (k + 1) / 2 : -(k / 2);
        const auto moved = [&](Pixel p) {
            return flat ? Pixel{p.x, sat(std::int64_t(p.y) + o)} : Pixel{sat(std::int64_t(p.x) + o), p.y};
        };
        draw_line(image, moved(a), moved(b), colour);
    }
}

}  // namespace mirador
