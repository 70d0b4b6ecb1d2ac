// SPDX-License-Identifier: MIT
// The line rasterizer: a table of lines worked out by hand, every short line
// on a small picture against the line equation, and lines with far ends
// against the same lines drawn whole.
#include "canvas/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "canvas/image_surface.h"
#include "core/failure.h"
#include "line_reference.h"

#if defined(__SANITIZE_ADDRESS__)
// A picture too large to allocate must come back as a failure, not an abort.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace mirador {
namespace {

using testing::on_line;
__extension__ typedef __int128 Wide;

std::vector<Pixel> covered(const Image& image)
{
    std::vector<Pixel> found;
    for (std::int32_t y = 0; y < image.height(); ++y)
        for (std::int32_t x = 0; x < image.width(); ++x)
            if (image.at(x, y) == 1) found.push_back({x, y});
    return found;
}

Image blank(std::int32_t w, std::int32_t h) { return Image(w, h, {kBackgroundColour, kLineColour}); }

std::vector<Pixel> line_pixels(std::int32_t w, std::int32_t h, Pixel a, Pixel b)
{
    Image image = blank(w, h);
    draw_line(image, a, b, 1);
    return covered(image);
}

// The pixels the line equation gives inside a w x h picture.
std::vector<Pixel> reference_pixels(std::int32_t w, std::int32_t h, Pixel a, Pixel b)
{
    std::vector<Pixel> found;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (on_line({a.x, a.y}, {b.x, b.y}, x, y)) found.push_back({x, y});
    return found;
}

std::string text(Pixel a, Pixel b)
{
    return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ") to (" +
           std::to_string(b.x) + ", " + std::to_string(b.y) + ")";
}

struct LineCase {
    const char* name;
    Pixel from, to;
    std::vector<Pixel> pixels;  // in rows from the top, each from the left
};

// On a 9 x 9 picture. From (4, 4) the eight octants at slope 1/4, whose
// middle pixel is a tie: a flat line takes the upper pixel, a steep one the
// left.
const LineCase kLines[] = {
    {"single point", {3, 5}, {3, 5}, {{3, 5}}},
    {"horizontal", {1, 2}, {5, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    {"horizontal, leftwards", {5, 2}, {1, 2}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
    {"vertical", {6, 4}, {6, 1}, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},
    {"45 degrees", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"45 degrees, rising", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    {"flat, right and down", {4, 4}, {8, 5}, {{4, 4}, {5, 4}, {6, 4}, {7, 5}, {8, 5}}},
    {"flat, left and down", {4, 4}, {0, 5}, {{2, 4}, {3, 4}, {4, 4}, {0, 5}, {1, 5}}},
    {"flat, right and up", {4, 4}, {8, 3}, {{6, 3}, {7, 3}, {8, 3}, {4, 4}, {5, 4}}},
    {"flat, left and up", {4, 4}, {0, 3}, {{0, 3}, {1, 3}, {2, 3}, {3, 4}, {4, 4}}},
    {"steep, down and right", {4, 4}, {5, 8}, {{4, 4}, {4, 5}, {4, 6}, {5, 7}, {5, 8}}},
    {"steep, down and left", {4, 4}, {3, 8}, {{4, 4}, {4, 5}, {3, 6}, {3, 7}, {3, 8}}},
    {"steep, up and right", {4, 4}, {5, 0}, {{5, 0}, {5, 1}, {4, 2}, {4, 3}, {4, 4}}},
    {"steep, up and left", {4, 4}, {3, 0}, {{3, 0}, {3, 1}, {3, 2}, {4, 3}, {4, 4}}},
    {"slope 1/3, no tie", {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    {"slope 1/2, tie up", {0, 0}, {2, 1}, {{0, 0}, {1, 0}, {2, 1}}},
    {"slope -1/2, tie up", {0, 1}, {2, 0}, {{1, 0}, {2, 0}, {0, 1}}},
    {"slope 2, tie left", {0, 0}, {1, 2}, {{0, 0}, {0, 1}, {1, 2}}},
    {"slope -2, tie left", {1, 0}, {0, 2}, {{1, 0}, {0, 1}, {0, 2}}},
    {"end on the last column", {6, 8}, {8, 8}, {{6, 8}, {7, 8}, {8, 8}}},
    {"one column past the edge", {7, 0}, {9, 0}, {{7, 0}, {8, 0}}},
    {"wholly outside", {-5, -5}, {-1, -9}, {}},
    {"crossing a corner from outside", {-1, 1}, {1, -1}, {{0, 0}}},
    {"extremes, outside", {INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {}},
    {"extremes, along the top row",
     {INT_MIN, 0},
     {INT_MAX, 0},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}},
    {"extremes, the diagonal",
     {INT_MIN, INT_MIN},
     {INT_MAX, INT_MAX},
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
    // Through (0, 0) and (2^31 - 1, 2^31 - 2): y = x - x / (2^31 - 1).
    // t / (2^32 - 1) steps past 1/2 between columns -1 and 0.
    {"extremes, the step at column 0",
     {INT_MIN, 0},
     {INT_MAX, 1},
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
    // t / (2^32 - 2) is 1/2 exactly in column 0: a tie, the upper row.
    {"extremes, a tie at column 0",
     {INT_MIN + 1, 0},
     {INT_MAX, 1},
     {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
    {"extremes, just under the diagonal",
     {0, 0},
     {INT_MAX, INT_MAX - 1},
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}},
};

TEST(DrawLine, HandWorkedTable)
{
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        const std::vector<Pixel> got = line_pixels(9, 9, c.from, c.to);
        EXPECT_EQ(got, c.pixels);
        EXPECT_EQ(line_pixels(9, 9, c.to, c.from), got) << "reversed";
    }
}

TEST(DrawLine, EveryShortLineFollowsTheLineEquation)
{
    // Every pair of ends in a margin of 4 around a 9 x 7 picture.
    const std::int32_t w = 9, h = 7, m = 4;
    for (std::int32_t y0 = -m; y0 < h + m; ++y0)
        for (std::int32_t x0 = -m; x0 < w + m; ++x0)
            for (std::int32_t y1 = -m; y1 < h + m; ++y1)
                for (std::int32_t x1 = -m; x1 < w + m; ++x1) {
                    const Pixel a{x0, y0}, b{x1, y1};
                    ASSERT_EQ(line_pixels(w, h, a, b), reference_pixels(w, h, a, b)) << text(a, b);
                }
}

// A random line that passes near a random pixel of a w x h picture, its ends
// anywhere in the 32-bit range.
struct FarLines {
    std::mt19937_64 random{20240611};

    std::int64_t uniform(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    }

    std::pair<Pixel, Pixel> next(std::int32_t w, std::int32_t h, std::int64_t reach)
    {
        const std::int64_t px = uniform(0, w - 1), py = uniform(0, h - 1);
        const auto end = [&](std::int64_t p, std::int64_t& q, std::int64_t low, std::int64_t high) {
            q = std::clamp<std::int64_t>(p + uniform(-reach, reach), low, high);
        };
        std::int64_t ax, ay;
        end(px, ax, INT_MIN, INT_MAX);
        end(py, ay, INT_MIN, INT_MAX);
        // The other end beyond the pixel, on the far side of it from the first.
        const std::int64_t num = uniform(1, 1 << 20), den = 1 << 20;
        const auto beyond = [&](std::int64_t p, std::int64_t q) {
            const Wide d = Wide(p - q) * num / den;
            return std::int32_t(std::clamp<Wide>(p + d, INT_MIN, INT_MAX));
        };
        return {{std::int32_t(ax), std::int32_t(ay)}, {beyond(px, ax), beyond(py, ay)}};
    }
};

TEST(DrawLine, FarEndsGiveTheLineEquationsPixelsInside)
{
    FarLines lines;
    int crossing = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t reach = i % 2 ? std::int64_t(1) << 32 : std::int64_t(1) << (i % 33);
        const auto [a, b] = lines.next(13, 11, reach);
        const std::vector<Pixel> got = line_pixels(13, 11, a, b);
        ASSERT_EQ(got, reference_pixels(13, 11, a, b)) << text(a, b);
        crossing += !got.empty();
    }
    EXPECT_GT(crossing, 15000);
}

TEST(DrawLine, ClippedLinesEqualTheWholeLineInside)
{
    // A 16 x 12 window at (500, 450) of a 1000 x 1000 picture that holds each
    // line whole; drawn on a 16 x 12 picture, the same line moved by the
    // window's corner gives the window's pixels.
    const std::int32_t w = 16, h = 12, left = 500, top = 450;
    FarLines lines;
    Image whole = blank(1000, 1000);
    for (int i = 0; i < 3000; ++i) {
        const auto [a, b] = lines.next(w, h, 399);
        whole.fill(0);
        draw_line(whole, {a.x + left, a.y + top}, {b.x + left, b.y + top}, 1);
        std::vector<Pixel> inside;
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                if (whole.at(x + left, y + top) == 1) inside.push_back({x, y});
        ASSERT_EQ(line_pixels(w, h, a, b), inside) << text(a, b);
    }
}

TEST(DrawLine, PicturesWithoutPixelsDrawNothing)
{
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        Image image = blank(w, h);
        draw_line(image, {0, 0}, {4, 4}, 1);
        EXPECT_TRUE(covered(image).empty());
    }
}

// A wide line is the 1-pixel line beside itself across its direction: two
// rows for a flat line, two columns for a steep one, then alternately the
// other side; width 1 is the 1-pixel line.
TEST(DrawWideLine, CopiesTheLineAcrossItself)
{
    struct Row {
        Pixel a, b;
        int width;
        std::vector<Pixel> offsets;  // each copy's move
    };
    const Row rows[] = {
        {{1, 4}, {8, 6}, 1, {{0, 0}}},
        {{1, 4}, {8, 6}, 2, {{0, 0}, {0, 1}}},
        {{2, 1}, {4, 8}, 2, {{0, 0}, {1, 0}}},
        {{1, 4}, {8, 4}, 3, {{0, 0}, {0, 1}, {0, -1}}},
        {{3, 3}, {7, 7}, 4, {{0, 0}, {0, 1}, {0, -1}, {0, 2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.width);
        Image wide = blank(12, 12);
        draw_wide_line(wide, r.a, r.b, 1, r.width);
        Image expected = blank(12, 12);
        for (const Pixel o : r.offsets) draw_line(expected, {r.a.x + o.x, r.a.y + o.y}, {r.b.x + o.x, r.b.y + o.y}, 1);
        EXPECT_EQ(covered(wide), covered(expected));
    }
}

TEST(ImageSurface, LinesContinueFromTheCurrentPositionWithThePen)
{
    Image image(10, 10, {kBackgroundColour, kLineColour, 0x808080});
    ImageSurface s(image);
    EXPECT_EQ(s.client_height(), 10);
    s.move_to({1, 1});
    s.line_to({4, 1});
    s.set_pen(2);
    s.line_to({4, 3});
    EXPECT_EQ(image.at(1, 1), 1);
    EXPECT_EQ(image.at(4, 1), 2);  // the second line's first pixel
    EXPECT_EQ(image.at(4, 3), 2);
    EXPECT_EQ(image.at(5, 1), 0);
    EXPECT_THROW(s.set_pen(3), Failure);
    EXPECT_THROW(ImageSurface(image, 3), Failure);
}

TEST(Image, SizesAndPalettes)
{
    EXPECT_THROW(Image(-1, 4, {0}), Failure);
    EXPECT_THROW(Image(4, 4, {}), Failure);
    EXPECT_THROW(Image(4, 4, std::vector<Rgb>(257)), Failure);
    try {
        Image(INT_MAX, INT_MAX, {0, 1});
        FAIL() << "allocated 2^62 bytes";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "Not enough memory for a picture of 2147483647x2147483647 pixels");
    }
    Image image(3, 2, std::vector<Rgb>(256));
    EXPECT_EQ(image.at(2, 1), 0);
    image.fill(255);
    EXPECT_EQ(image.at(2, 1), 255);
}

// The same rules for a packed picture; its rows are as long as the bit
// depth makes them.
TEST(PackedImage, SizesPalettesAndRows)
{
    EXPECT_THROW(PackedImage(-1, 4, {0}), Failure);
    EXPECT_THROW(PackedImage(4, 4, {}), Failure);
    EXPECT_THROW(PackedImage(4, 4, std::vector<Rgb>(257)), Failure);
    try {
        PackedImage(INT_MAX, INT_MAX, {0, 1});
        FAIL() << "allocated 2^59 bytes";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "Not enough memory for a picture of 2147483647x2147483647 pixels");
    }
    const struct {
        std::size_t colours;
        int bits;
        std::size_t stride;
    } cases[] = {{1, 1, 2}, {2, 1, 2}, {3, 2, 3}, {16, 4, 5}, {17, 8, 9}, {256, 8, 9}};
    for (const auto& c : cases) {
        PackedImage image(9, 2, std::vector<Rgb>(c.colours));
        EXPECT_EQ(image.bits_per_pixel(), c.bits);
        EXPECT_EQ(image.stride(), c.stride);
        const auto last = ColourIndex(c.colours - 1);
        image.set(8, 1, last);
        EXPECT_EQ(image.at(8, 1), last);
        EXPECT_EQ(image.at(7, 1), 0);
        image.fill(last);
        EXPECT_EQ(image.at(0, 0), last);
        EXPECT_EQ(image.at(8, 1), last);
    }
    EXPECT_EQ(PackedImage(0, 5, {0, 1}).stride(), 0u);
}

}  // namespace
}  // namespace mirador
