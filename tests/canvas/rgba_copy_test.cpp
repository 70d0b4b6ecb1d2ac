// SPDX-License-Identifier: MIT
// A picture's RGBA copy: every pixel's bytes as its palette colour gives
// them, and after each new picture the rectangle that holds every pixel
// that changed, no pixel outside it changed.
#include "canvas/rgba_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace mirador {
namespace {

const std::vector<Rgb> kPalette{0xefefef, 0x102030, 0xff0080};

// The bytes a canvas would hold for `image`, a pixel at a time.
std::vector<unsigned char> expected_bytes(const Image& image)
{
    std::vector<unsigned char> out;
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x) {
            const Rgb c = image.palette()[image.at(x, y)];
            out.insert(out.end(), {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                                   static_cast<unsigned char>(c), 255});
        }
    }
    return out;
}

std::vector<unsigned char> bytes_of(const RgbaCopy& copy)
{
    std::vector<unsigned char> out(copy.words().size() * 4);
    std::memcpy(out.data(), copy.words().data(), out.size());
    return out;
}

TEST(RgbaCopy, EachNewPictureGivesTheRectangleThatChanged)
{
    struct Put {
        int x, y;
        ColourIndex colour;
    };
    struct Case {
        const char* what;
        std::vector<Put> set;  // on the picture before
        PixelArea changed;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0, 0, 0}},
        {"one pixel", {{3, 2, 1}}, {3, 2, 1, 1}},
        {"a corner each", {{0, 0, 2}, {9, 6, 1}}, {0, 0, 10, 7}},
        {"two rows far apart", {{5, 1, 1}, {2, 5, 2}}, {2, 1, 4, 5}},
        {"the last pixel", {{9, 6, 2}}, {9, 6, 1, 1}},
        {"the same colour again", {{4, 4, 0}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Image image(10, 7, kPalette);
        image.pixels()[11] = 1;
        RgbaCopy copy;
        const PixelArea first = copy.update(image);
        EXPECT_EQ(first.x, 0) << c.what;
        EXPECT_EQ(first.width, 10) << c.what;
        EXPECT_EQ(first.height, 7) << c.what;
        for (const Put& p : c.set) image.pixels()[p.y * 10 + p.x] = p.colour;
        const PixelArea changed = copy.update(image);
        EXPECT_EQ(changed.x, c.changed.x) << c.what;
        EXPECT_EQ(changed.y, c.changed.y) << c.what;
        EXPECT_EQ(changed.width, c.changed.width) << c.what;
        EXPECT_EQ(changed.height, c.changed.height) << c.what;
        EXPECT_EQ(bytes_of(copy), expected_bytes(image)) << c.what;
        EXPECT_EQ(copy.update(image).width, 0) << c.what;
    }
}

// Pictures cleared and drawn on only inside a rectangle, given with the
// rectangle: the same rectangles and bytes as the whole pictures' copy, a
// picture's drawing moving away from where the one before drew, or into
// it, or off the picture.
TEST(RgbaCopy, APictureDrawnOnlyInARectangleGivesTheSameAsTheWhole)
{
    struct Picture {
        PixelArea drawn;  // every pixel inside it set, the rest colour 0
        ColourIndex colour;
    };
    struct Case {
        const char* what;
        std::vector<Picture> pictures;
    };
    const Case cases[] = {
        {"moving right", {{{1, 1, 3, 2}, 1}, {{6, 1, 3, 2}, 1}, {{8, 4, 4, 4}, 2}}},
        {"moving into the last", {{{0, 0, 12, 9}, 1}, {{4, 3, 2, 2}, 2}, {{5, 3, 1, 1}, 2}}},
        {"nothing drawn, then a corner", {{{0, 0, 0, 0}, 1}, {{11, 8, 1, 1}, 2}, {{0, 0, 0, 0}, 1}}},
        {"partly off the picture", {{{-5, -3, 8, 6}, 1}, {{9, 6, 40, 40}, 2}, {{-9, 2, 30, 1}, 1}}},
        {"the same again", {{{2, 2, 5, 5}, 2}, {{2, 2, 5, 5}, 2}}},
    };
    for (const Case& c : cases) {
        RgbaCopy hinted;
        RgbaCopy whole;
        for (const Picture& p : c.pictures) {
            Image image(12, 9, kPalette);
            for (int y = std::max(0, p.drawn.y); y < std::min(9, p.drawn.y + p.drawn.height); ++y) {
                for (int x = std::max(0, p.drawn.x); x < std::min(12, p.drawn.x + p.drawn.width); ++x) {
                    image.pixels()[y * 12 + x] = p.colour;
                }
            }
            const PixelArea a = hinted.update(image, p.drawn);
            const PixelArea b = whole.update(image);
            EXPECT_EQ(a.x, b.x) << c.what;
            EXPECT_EQ(a.y, b.y) << c.what;
            EXPECT_EQ(a.width, b.width) << c.what;
            EXPECT_EQ(a.height, b.height) << c.what;
            EXPECT_EQ(bytes_of(hinted), expected_bytes(image)) << c.what;
        }
    }
}

TEST(RgbaCopy, ANewSizeOrPaletteIsCopiedWhole)
{
    RgbaCopy copy;
    Image image(6, 4, kPalette);
    image.pixels()[7] = 2;
    copy.update(image);
    // The same indices in other colours.
    std::vector<Rgb> other = kPalette;
    other[2] = 0x00ff00;
    Image recoloured(6, 4, other);
    recoloured.pixels()[7] = 2;
    const PixelArea all = copy.update(recoloured);
    EXPECT_EQ(all.width * all.height, 24);
    EXPECT_EQ(bytes_of(copy), expected_bytes(recoloured));
    const Image taller(6, 5, other);
    const PixelArea whole = copy.update(taller);
    EXPECT_EQ(whole.width * whole.height, 30);
    EXPECT_EQ(copy.height(), 5);
    EXPECT_EQ(bytes_of(copy), expected_bytes(taller));
}

}  // namespace
}  // namespace mirador
