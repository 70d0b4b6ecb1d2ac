// SPDX-License-Identifier: MIT
#include "canvas/rgba_copy.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace mirador {

// Keeps one RGBA word per pixel in step with a palette picture by comparing each new picture with
// the indices kept from the last one. A new size or palette rebuilds everything. Otherwise the
// search narrows from the two pictures' drawn rectangles to the span between the first and last
// difference of each row. Indices and words are written together, so a pixel whose index is
// unchanged already has its right word.
std::uint32_t rgba_word(Rgb colour)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                                    static_cast<unsigned char>(colour), 255};
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

namespace {

// Copied rather than cast, as `p` may have any alignment. The words are only compared for
// equality, so byte order does not matter; eight indices must be readable at `p`.
std::uint64_t eight(const ColourIndex* p)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first of n pixels where the rows differ, n when they do not.
std::int32_t first_difference(const ColourIndex* a, const ColourIndex* b, std::int32_t n)
{
    std::int32_t x = 0;
    while (x + 8 <= n && eight(a + x) == eight(b + x)) x += 8;
    while (x < n && a[x] == b[x]) ++x;
    return x;
}

// The last pixel where the rows differ (they differ somewhere).
std::int32_t last_difference(const ColourIndex* a, const ColourIndex* b, std::int32_t n)
{
    // `x` is the end of the part not yet matched. Equal rows would give -1, so update calls this
    // only after first_difference has found something.
    std::int32_t x = n;
    while (x >= 8 && eight(a + x - 8) == eight(b + x - 8)) x -= 8;
    while (x > 0 && a[x - 1] == b[x - 1]) --x;
    return x - 1;
}

// `a` held to a w x h picture (empty: width and height 0).
PixelArea inside(const PixelArea& a, std::int32_t w, std::int32_t h)
{
    // In 64 bits, as corner plus size may pass the 32-bit range. With x = -5, width = 8 and w =
    // 10, columns 0 to 2 remain.
    const std::int64_t x0 = std::max<std::int64_t>(a.x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(a.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(a.x) + std::max(a.width, 0), w);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(a.y) + std::max(a.height, 0), h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
            static_cast<std::int32_t>(y1 - y0)};
}

// The least rectangle holding both (empty ones hold nothing).
PixelArea joined(const PixelArea& a, const PixelArea& b)
{
    // Without these tests an empty rectangle at (0, 0) would stretch the result to the picture's
    // corner.
    if (a.width <= 0 || a.height <= 0) return b;
    if (b.width <= 0 || b.height <= 0) return a;
    const std::int32_t x = std::min(a.x, b.x);
    const std::int32_t y = std::min(a.y, b.y);
    return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

}  // namespace

PixelArea RgbaCopy::update(const Image& image) { return update(image, {0, 0, image.width(), image.height()}); }

PixelArea RgbaCopy::update(const Image& image, PixelArea drawn)
{
    const std::int32_t w = image.width();
    const std::int32_t h = image.height();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const ColourIndex* px = image.pixels();
    std::array<std::uint32_t, 256> colours{};
    const std::vector<Rgb>& palette = image.palette();
    for (std::size_t i = 0; i < palette.size() && i < colours.size(); ++i) colours[i] = rgba_word(palette[i]);
    if (w != width_ || h != height_ || palette != palette_ || indices_.size() != count) {
        width_ = w;
        height_ = h;
        palette_ = palette;
        indices_.assign(px, px + count);
        words_.resize(count);
        for (std::size_t i = 0; i < count; ++i) words_[i] = colours[px[i]];
        drawn_ = inside(drawn, w, h);
        return {0, 0, w, h};
    }
    // Outside both pictures' drawn rectangles, both are colour 0.
    const PixelArea look = joined(drawn_, inside(drawn, w, h));
    // Replaced only after the join, which needs the previous rectangle: pixels drawn last time and
    // cleared now have changed too.
    drawn_ = inside(drawn, w, h);
    // Each row's pixels that differ, found eight at a time, and only
    // those converted.
    std::int32_t top = -1;
    std::int32_t bottom = -1;
    std::int32_t left = w;
    std::int32_t right = -1;
    for (std::int32_t y = look.y; y < look.y + look.height; ++y) {
        const ColourIndex* now = px + std::size_t(y) * w;
        ColourIndex* was = indices_.data() + std::size_t(y) * w;
        const std::int32_t first = look.x + first_difference(now + look.x, was + look.x, look.width);
        if (first == look.x + look.width) continue;
        const std::int32_t last = look.x + last_difference(now + look.x, was + look.x, look.width);
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
        std::uint32_t* out = words_.data() + std::size_t(y) * w;
        for (std::int32_t x = first; x <= last;) {
            // The bound keeps the comparison within the span, so a shorter tail is converted
            // without it.
            if (x + 8 <= last + 1 && eight(now + x) == eight(was + x)) {
                x += 8;
                continue;
            }
            // With first = 3, last = 20 and no equal runs, the blocks are 3 to 10, 11 to 18 and 19
            // to 20.
            const std::int32_t end = std::min(x + 8, last + 1);
            for (; x < end; ++x) {
                was[x] = now[x];
                out[x] = colours[now[x]];
            }
        }
    }
    if (top < 0) return {};
    // `right` and `bottom` are inclusive, hence the added 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace mirador
