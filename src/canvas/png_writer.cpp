// SPDX-License-Identifier: MIT
#include "canvas/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/failure.h"

namespace mirador {

const PngCompression kLineDrawingCompression = {PNG_FILTER_NONE, 6, Z_RLE};

namespace {

// What a writing run shares with libpng's callbacks.
struct Session {
    const ByteSink* sink = nullptr;
    std::exception_ptr thrown;  // what the sink threw
    char message[256] = {};     // libpng's last error
};

// libpng reports an error by calling this; it must not return, and it leaves
// by a long jump back into write_rows. Nothing between the two has a
// destructor to run.
void on_error(png_structp png, png_const_charp message)
{
    Session& session = *static_cast<Session*>(png_get_error_ptr(png));
    std::snprintf(session.message, sizeof session.message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep bytes, png_size_t count)
{
    Session& session = *static_cast<Session*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        (*session.sink)(bytes, count);
    } catch (...) {
        session.thrown = std::current_exception();
        failed = true;
    }
    if (failed) png_error(png, "the output failed");
}

void on_flush(png_structp) {}

// Row y of an Image, one colour index a byte, which libpng packs; of a
// PackedImage, ready as it is.
const unsigned char* row_of(const Image& image, std::int32_t y) { return image.row(y); }
const unsigned char* row_of(const PackedImage& image, std::int32_t y) { return image.row(y); }
constexpr bool needs_packing(const Image&) { return true; }
constexpr bool needs_packing(const PackedImage&) { return false; }

// Writes the whole file; false after a libpng error. Only trivial objects
// live here, as the long jump from on_error skips every destructor.
template <typename Picture>
bool write_rows(png_structp png, png_infop info, const Picture& image, const png_color* palette,
                int colours, const PngCompression& compression)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, png_get_error_ptr(png), on_write, on_flush);
    png_set_compression_buffer_size(png, 64 * 1024);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression.filters);
    png_set_compression_level(png, compression.level);
    png_set_compression_strategy(png, compression.strategy);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()),
                 png_bits_per_pixel(std::size_t(colours)), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    if (needs_packing(image)) png_set_packing(png);
    for (std::int32_t y = 0; y < image.height(); ++y) png_write_row(png, row_of(image, y));
    png_write_end(png, info);
    return true;
}

bool about_memory(const char* message)
{
    return std::strstr(message, "memory") || std::strstr(message, "mem error");
}

template <typename Picture>
void write_picture(const Picture& image, const ByteSink& sink, const PngCompression& compression)
{
    if (image.width() == 0 || image.height() == 0) {
        throw Failure("Cannot write a picture of " + std::to_string(image.width()) + "x" +
                      std::to_string(image.height()) + " pixels as PNG");
    }
    std::array<png_color, 256> palette{};
    const int colours = int(image.palette().size());
    for (int i = 0; i < colours; ++i) {
        const Rgb c = image.palette()[std::size_t(i)];
        palette[std::size_t(i)] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
    }

    Session session;
    session.sink = &sink;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &session, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool created = info != nullptr;
    const bool written = created && write_rows(png, info, image, palette.data(), colours, compression);
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);

    if (session.thrown) std::rethrow_exception(session.thrown);
    if (!created || (!written && about_memory(session.message))) {
        throw Failure("Not enough memory to write the PNG picture");
    }
    if (!written) throw Failure(std::string("Cannot write the PNG picture: ") + session.message);
}

}  // namespace

void write_png(const Image& image, const ByteSink& sink, const PngCompression& compression)
{
    write_picture(image, sink, compression);
}

void write_png(const PackedImage& image, const ByteSink& sink, const PngCompression& compression)
{
    write_picture(image, sink, compression);
}

}  // namespace mirador
