// SPDX-License-Identifier: MIT
// The PNG writer's filter and compression choices on the house at 400, 6400
// and 16384 pixels square: time to draw and write into memory, and the file's
// size (counter "bytes"). The first row is the choice write_png makes.
// BM_RendererPng is the renderer's way (the picture packed at one bit a
// pixel as it is drawn), BM_PlainLibpng its floor: a plain libpng writer of
// the same 1-bit rows, made before the timing starts.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>

#include "canvas/image_surface.h"
#include "canvas/png_writer.h"
#include "house_picture.h"
#include "libpng_floor.h"

namespace {

using namespace mirador;

// Draws the house and encodes it as PNG, with sinks that only add up the byte counts, so neither
// disk writes nor an output buffer enter the times. BM_HousePng takes a size and an index into the
// table of choices, and draws on an Image before writing with the chosen settings. The other two
// benchmarks share one function that draws the packed picture: BM_RendererPng calls it inside the
// timed loop, BM_PlainLibpng before it, so the gap between them includes the drawing.
struct Choice {
    const char* name;
    PngCompression compression;
};

// A row's position is its benchmark argument, so inserting one in the middle renumbers the runs
// after it. An rle name without a number uses level 6.
const Choice kChoices[] = {
    {"chosen", kLineDrawingCompression},
    {"none/1", {PNG_FILTER_NONE, 1, Z_DEFAULT_STRATEGY}},
    {"none/3", {PNG_FILTER_NONE, 3, Z_DEFAULT_STRATEGY}},
    {"none/6", {PNG_FILTER_NONE, 6, Z_DEFAULT_STRATEGY}},
    {"none/9", {PNG_FILTER_NONE, 9, Z_DEFAULT_STRATEGY}},
    {"none/rle/1", {PNG_FILTER_NONE, 1, Z_RLE}},
    {"none/rle", {PNG_FILTER_NONE, 6, Z_RLE}},
    {"none/rle/9", {PNG_FILTER_NONE, 9, Z_RLE}},
    {"up/1", {PNG_FILTER_UP, 1, Z_DEFAULT_STRATEGY}},
    {"up/6", {PNG_FILTER_UP, 6, Z_DEFAULT_STRATEGY}},
    {"up/rle", {PNG_FILTER_UP, 6, Z_RLE}},
    {"sub/6", {PNG_FILTER_SUB, 6, Z_DEFAULT_STRATEGY}},
    {"paeth/6", {PNG_FILTER_PAETH, 6, Z_DEFAULT_STRATEGY}},
    {"adaptive/6", {PNG_ALL_FILTERS, 6, Z_FILTERED}},
};

void BM_HousePng(benchmark::State& state)
{
    // The index is not checked here; choices() keeps it within the table.
    const Choice& choice = kChoices[state.range(1)];
    const auto size = std::int32_t(state.range(0));
    state.SetLabel(choice.name);
    std::size_t bytes = 0;
    for (auto _ : state) {
        Image image(size, size, {kBackgroundColour, kLineColour});
        ImageSurface surface(image);
        for (const bench::Line& l : bench::house_lines(size)) {
            surface.move_to({l.x0, l.y0});
            surface.line_to({l.x1, l.y1});
        }
        // Reset per iteration so that the counter reports one file, not the sum of all iterations.
        bytes = 0;
        write_png(
            image, [&](const unsigned char*, std::size_t count) { bytes += count; },
            choice.compression);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void choices(benchmark::internal::Benchmark* b)
{
    // Three sizes by 14 choices make 42 runs, with the choices for one size next to each other in
    // the report.
    for (std::int64_t size : {400, 6400, 16384}) {
        for (std::int64_t i = 0; i < std::int64_t(std::size(kChoices)); ++i) b->Args({size, i});
    }
}

// Real time makes the wall clock, not the CPU time, decide the number of iterations and the
// reported rates.
BENCHMARK(BM_HousePng)->Apply(choices)->Unit(benchmark::kMillisecond)->UseRealTime();

PackedImage packed_house(std::int32_t size)
{
    PackedImage image(size, size, {kBackgroundColour, kLineColour});
    PackedImageSurface surface(image);
    for (const bench::Line& l : bench::house_lines(size)) {
        surface.move_to({l.x0, l.y0});
        surface.line_to({l.x1, l.y1});
    }
    return image;
}

void BM_RendererPng(benchmark::State& state)
{
    const auto size = std::int32_t(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const PackedImage image = packed_house(size);
        bytes = 0;
        write_png(image, [&](const unsigned char*, std::size_t count) { bytes += count; });
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// Has the signature libpng wants for a write function. The io pointer must be the address of a
// std::size_t, as BM_PlainLibpng passes it; the data itself is dropped.
void count_bytes(png_structp png, png_bytep, png_size_t count)
{
    *static_cast<std::size_t*>(png_get_io_ptr(png)) += count;
}

void BM_PlainLibpng(benchmark::State& state)
{
    const auto size = std::int32_t(state.range(0));
    const PackedImage image = packed_house(size);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        bench::write_plain_png(image.row(0), image.stride(), std::uint32_t(size), std::uint32_t(size), count_bytes,
                               &bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

// The same sizes as in choices(), so these rows can be set beside those of BM_HousePng.
BENCHMARK(BM_RendererPng)->Arg(400)->Arg(6400)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLibpng)->Arg(400)->Arg(6400)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
