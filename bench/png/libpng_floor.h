// SPDX-License-Identifier: MIT
// The floor of the PNG benchmarks: a plain libpng writer of a picture whose
// rows are 1-bit already, with the same filter, zlib level and strategy and
// the same 64 KiB compression buffer as write_png, and nothing else: no
// error recovery, no checks.
#pragma once

#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace mirador::bench {

// Writes a width x height picture of the two colours {0xefefef, 0x000000}
// whose row y is rows + y * stride, through libpng's write function `write`
// (with `io` as its pointer), or to `file` when write is null.
inline void write_plain_png(const unsigned char* rows, std::size_t stride, std::uint32_t width,
                            std::uint32_t height, png_rw_ptr write, void* io, FILE* file = nullptr)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (write) {
        png_set_write_fn(png, io, write, nullptr);
    } else {
        png_init_io(png, file);
    }
    png_set_compression_buffer_size(png, 64 * 1024);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_color palette[2] = {{0xef, 0xef, 0xef}, {0, 0, 0}};
    png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, rows + std::size_t(y) * stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

}  // namespace mirador::bench
