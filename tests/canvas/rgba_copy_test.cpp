// SPDX-License-Identifier: MIT
// A picture's RGBA copy: every pixel's bytes as its palette colour gives
// them, and after each new picture the rectangle that holds every pixel
// that changed, no pixel outside it changed.
#include "canvas/rgba_copy.h"

#include <gtest/gtest.h>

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
