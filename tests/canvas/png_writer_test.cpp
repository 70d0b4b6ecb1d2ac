// SPDX-License-Identifier: MIT
// PNG files of images: read back with libpng, their pixels are the image's,
// at the fewest bits per pixel; every failure comes back as an exception.
#include "canvas/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas/image_surface.h"
#include "core/failure.h"
#include "house_table.h"

namespace mirador {
namespace {

// Gathers the pieces the writer hands to its sink, in order, so that a test has the whole file in
// memory.
std::vector<unsigned char> png_file(const Image& image,
                                    const PngCompression& compression = kLineDrawingCompression)
{
    std::vector<unsigned char> bytes;
    write_png(
        image,
        [&](const unsigned char* data, std::size_t count) { bytes.insert(bytes.end(), data, data + count); },
        compression);
    return bytes;
}

// The header's bit depth and colour type (IHDR follows the 8-byte signature
// and its own length and name).
int bit_depth(const std::vector<unsigned char>& file) { return file.at(24); }
// Width and height fill bytes 16 to 23, which puts the depth at 24 and the colour type at 25. A
// shorter file makes at() throw.
int colour_type(const std::vector<unsigned char>& file) { return file.at(25); }

// Decodes the file and compares each pixel with the image's colour there.
::testing::AssertionResult same_pixels(const std::vector<unsigned char>& file, const Image& image)
{
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&decoded, file.data(), file.size())) {
        return ::testing::AssertionFailure() << "unreadable: " << decoded.message;
    }
    // The format must be chosen before PNG_IMAGE_SIZE, which computes the buffer from it. RGB
    // makes libpng turn palette indices into three bytes a pixel.
    decoded.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(decoded));
    if (!png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr)) {
        return ::testing::AssertionFailure() << "undecodable: " << decoded.message;
    }
    // Checked before the loops, since they walk the buffer by the image's size and would run past
    // the end of a smaller decoded picture.
    if (decoded.width != png_uint_32(image.width()) || decoded.height != png_uint_32(image.height())) {
        return ::testing::AssertionFailure() << "size " << decoded.width << "x" << decoded.height;
    }
    const unsigned char* p = rgb.data();
    for (std::int32_t y = 0; y < image.height(); ++y) {
        for (std::int32_t x = 0; x < image.width(); ++x, p += 3) {
            const Rgb want = image.palette()[image.at(x, y)];
            // Red goes to the high byte: bytes 0x12, 0x34, 0x56 give 0x123456, the layout of the
            // palette's entries.
            const Rgb got = Rgb(p[0]) << 16 | Rgb(p[1]) << 8 | p[2];
            if (got != want) {
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", not " << want;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(PngWriter, TheHouseReadsBackPixelForPixelAtOneBit)
{
    Image image(400, 400, {kBackgroundColour, kLineColour});
    ImageSurface surface(image);
    for (const auto& table : {testing::kHousePerspective, testing::kHouseParallel}) {
        // Both tables share one image, so the first house is wiped before the second is drawn.
        image.fill(0);
        // The braced list turns the two arrays into pointers and loses their length, so the 15
        // edges are written out.
        for (int i = 0; i < 15; ++i) {
            surface.move_to({table[i].x0, table[i].y0});
            surface.line_to({table[i].x1, table[i].y1});
        }
        const std::vector<unsigned char> file = png_file(image);
        EXPECT_EQ(bit_depth(file), 1);
        EXPECT_EQ(colour_type(file), PNG_COLOR_TYPE_PALETTE);
        EXPECT_TRUE(same_pixels(file, image));
    }
}

TEST(PngWriter, OnePixelAndSixteenThousandWide)
{
    Image dot(1, 1, {kBackgroundColour, kLineColour});
    EXPECT_TRUE(same_pixels(png_file(dot), dot));
    ImageSurface(dot).line_to({0, 0});
    EXPECT_TRUE(same_pixels(png_file(dot), dot));

    // Lines that meet the picture's last column and row.
    Image wide(16384, 5, {kBackgroundColour, kLineColour});
    ImageSurface surface(wide);
    surface.move_to({0, 0});
    surface.line_to({16383, 4});
    surface.line_to({16383, 0});
    // At one bit a pixel, column 8191 is the last bit of byte 1023 and 8199 the last of byte 1024,
    // so this line crosses a byte boundary.
    surface.move_to({8191, 4});
    surface.line_to({8199, 2});
    EXPECT_TRUE(same_pixels(png_file(wide), wide));
}

TEST(PngWriter, TheFewestBitsThePaletteNeeds)
{
    // The cases sit on both sides of each limit. PNG has no depth of 3 bits, so five colours
    // already take 4.
    const struct {
        std::size_t colours;
        int bits;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        std::vector<Rgb> palette;
        // Each index gets its own grey, so a wrongly stored index shows up as a wrong colour.
        for (std::size_t i = 0; i < c.colours; ++i) palette.push_back(Rgb(0x010101 * i));
        Image image(7, 3, palette);
        // The highest index is drawn because it needs the full depth: with 16 colours it is 15,
        // all four bits set.
        ImageSurface surface(image, ColourIndex(c.colours - 1));
        surface.move_to({-1, 3});
        surface.line_to({7, -1});
        const std::vector<unsigned char> file = png_file(image);
        EXPECT_EQ(bit_depth(file), c.bits);
        EXPECT_TRUE(same_pixels(file, image));
    }
}

// Compression is left to write_png's default here. The byte-for-byte comparison below relies on it
// matching the one used for an Image.
std::vector<unsigned char> png_file(const PackedImage& image)
{
    std::vector<unsigned char> bytes;
    write_png(image, [&](const unsigned char* data, std::size_t count) { bytes.insert(bytes.end(), data, data + count); });
    return bytes;
}

// A picture packed as the file stores it takes the pixels an Image takes
// from the same lines, at every bit depth and width (rows that end inside a
// byte included), and gives the same file byte for byte.
TEST(PngWriter, APackedPictureIsTheImageItPacks)
{
    // A fixed seed repeats the same pictures on each run, so a failure can be reproduced.
    std::mt19937 rng(23);
    for (const std::size_t colours : {2u, 3u, 4u, 5u, 16u, 17u, 256u}) {
        for (const std::int32_t width : {1, 7, 8, 9, 31, 64, 203}) {
            SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(width) + " wide");
            std::vector<Rgb> palette;
            for (std::size_t i = 0; i < colours; ++i) palette.push_back(Rgb(0x030507 * i));
            const std::int32_t height = 1 + std::int32_t(rng() % 40);
            Image image(width, height, palette);
            PackedImage packed(width, height, palette);
            const auto colour = ColourIndex(rng() % colours);
            // A random background also tests filling with indices other than 0.
            image.fill(colour);
            packed.fill(colour);
            for (int i = 0; i < 12; ++i) {
                // Ends reach up to 10 pixels outside: for a width of 7 they run from -10 to 16.
                // The cast comes before the subtraction because the generator's values are
                // unsigned and could not go below zero.
                const auto coordinate = [&](std::int32_t size) { return std::int32_t(rng() % (size + 20)) - 10; };
                const Pixel a{coordinate(width), coordinate(height)}, b{coordinate(width), coordinate(height)};
                const auto pen = ColourIndex(rng() % colours);
                ImageSurface s1(image, pen);
                s1.move_to(a);
                s1.line_to(b);
                PackedImageSurface s2(packed, pen);
                s2.move_to(a);
                s2.line_to(b);
            }
            EXPECT_EQ(packed.bits_per_pixel(), bit_depth(png_file(image)));
            for (std::int32_t y = 0; y < height; ++y) {
                // Pixels are compared before the files, so a drawing difference is reported with
                // its position.
                for (std::int32_t x = 0; x < width; ++x) ASSERT_EQ(packed.at(x, y), image.at(x, y)) << x << ", " << y;
            }
            EXPECT_EQ(png_file(packed), png_file(image));
        }
    }
}

TEST(PngWriter, WhatTheSinkThrowsGoesOnUnchanged)
{
    const Image image(64, 64, {kBackgroundColour, kLineColour});
    // The full length comes from a complete write of the same image, so a limit one byte short
    // must fail at the very end.
    const std::size_t size = png_file(image).size();
    // Before the signature, within the header, at the last byte.
    for (std::size_t limit : {std::size_t(0), std::size_t(20), size - 1}) {
        std::size_t taken = 0;
        const auto sink = [&](const unsigned char*, std::size_t count) {
            // The check comes before the count grows, so the sink refuses the first piece that
            // would pass the limit. A limit of 20 lets the 8-byte signature through and stops
            // inside the header.
            if (taken + count > limit) throw std::length_error("disk full");
            taken += count;
        };
        // Expecting std::length_error shows that the sink's own exception comes out, not one the
        // writer puts in its place.
        EXPECT_THROW(write_png(image, sink), std::length_error) << limit;
    }
}

TEST(PngWriter, LibpngErrorsAreFailures)
{
    const Image image(8, 8, {kBackgroundColour, kLineColour});
    // zlib refuses a compression level of 42.
    try {
        png_file(image, {PNG_FILTER_NONE, 42, 0});
        FAIL() << "written";
    } catch (const Failure& e) {
        // rfind from position 0 can match only at the start, so this checks the prefix and leaves
        // the library's wording open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write the PNG picture: ", 0), 0u) << e.what();
    }
    // PNG does not allow a width of zero, so a picture without pixels must fail too.
    const Image empty(0, 3, {kBackgroundColour});
    EXPECT_THROW(png_file(empty), Failure);
}

}  // namespace
}  // namespace mirador
