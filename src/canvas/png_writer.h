// SPDX-License-Identifier: MIT
// Writes an image as a PNG file: an indexed picture with the image's palette,
// at the fewest bits per pixel the palette needs (1 bit for two colours, then
// 2, 4 or 8), row by row. The bytes go to a sink in order, in pieces of up to
// 64 KiB.
#pragma once

#include <cstddef>
#include <functional>

#include "canvas/image.h"

namespace mirador {

// Takes the next `count` bytes of the file. It may throw to stop the writing:
// write_png then lets the exception go on unchanged.
using ByteSink = std::function<void(const unsigned char* bytes, std::size_t count)>;

// libpng's filter (PNG_FILTER_NONE, ...) and zlib's level and strategy.
struct PngCompression {
    int filters;
    int level;
    int strategy;
};

// The choice measured as smallest and fastest for line drawings (see
// bench/png_writer_bench.cpp).
extern const PngCompression kLineDrawingCompression;

// Throws Failure for an image without pixels, "Not enough memory to write
// the PNG picture" when libpng or zlib cannot have their memory, and "Cannot
// write the PNG picture: ..." with libpng's reason for any other error.
void write_png(const Image& image, const ByteSink& sink,
               const PngCompression& compression = kLineDrawingCompression);
// The same file from a picture packed already: its rows go to libpng as they
// are.
void write_png(const PackedImage& image, const ByteSink& sink,
               const PngCompression& compression = kLineDrawingCompression);

}  // namespace mirador
