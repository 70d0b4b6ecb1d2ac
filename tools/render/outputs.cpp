// SPDX-License-Identifier: MIT
#include "render/outputs.h"

#include <charconv>
#include <string>
#include <string_view>

#include "canvas/png_writer.h"
#include "core/failure.h"

namespace mirador::render {

// Provides the drawing surfaces and finish steps for the lines, SVG and PNG formats, with
// make_output choosing among them. Lines go out as each edge is drawn, SVG goes through the file's
// stream and is closed at the end, and PNG is drawn in memory and encoded in finish. The outputs
// keep references or pointers to the file they are given, so it must outlive them.
LinesSurface::LinesSurface(std::ostream& out, std::int32_t client_height)
    : out_(&out), height_(client_height)
{
}

// Exactly one of file_ and out_ is set, depending on the constructor; line_to tests file_ to
// choose.
LinesSurface::LinesSurface(io::OutputFile& file, std::int32_t client_height)
    : file_(&file), height_(client_height)
{
}

void LinesSurface::line_to(Pixel p)
{
    // Five numbers of at most 11 characters each ("-2147483648"), plus a separator after each,
    // fill 60 bytes at most.
    char text[5 * 12];
    char* end = text;
    for (const std::int32_t n : {edge_, from_.x, from_.y, p.x, p.y}) {
        end = std::to_chars(end, text + sizeof text, n).ptr;
        *end++ = ' ';
    }
    // Turns the separator after the last number into the line's end.
    end[-1] = '\n';
    const std::string_view line(text, std::size_t(end - text));
    if (file_) {
        file_->write(line);
    } else {
        out_->write(line.data(), std::streamsize(line.size()));
    }
    // The next line_to continues from here, so a run of them draws connected segments under the
    // same edge number.
    from_ = p;
}

namespace {


class LinesOutput final : public Output {
public:
    LinesOutput(io::OutputFile& file, int height) : surface_(file, height) {}
    Surface& surface() override { return surface_; }
    void finish() override {}

private:
    LinesSurface surface_;
};

class SvgOutput final : public Output {
public:
    SvgOutput(std::ostream& out, int width, int height) : surface_(out, width, height) {}
    Surface& surface() override { return surface_; }
    void finish() override { surface_.close(); }

private:
    SvgSurface surface_;
};

// The picture is drawn in memory, packed as the file stores it (a bit a
// pixel), and encoded into the file as it is finished; a failure to write
// stops the encoding.
class PngOutput final : public Output {
public:
    PngOutput(io::OutputFile& file, int width, int height)
        : file_(file), image_(width, height, {kBackgroundColour, kLineColour}), surface_(image_)
    {
    }
    Surface& surface() override { return surface_; }
    void finish() override
    {
        write_png(image_, [&](const unsigned char* bytes, std::size_t count) {
            file_.write(std::string_view(reinterpret_cast<const char*>(bytes), count));
            file_.check();
        });
    }

private:
    io::OutputFile& file_;
    // Must stay declared before surface_, which is constructed from it.
    PackedImage image_;
    PackedImageSurface surface_;
};

}  // namespace


std::unique_ptr<Output> make_output(const Options& o, io::OutputFile& file)
{
    switch (o.format) {
    case Format::Lines: return std::make_unique<LinesOutput>(file, o.height);
    case Format::Svg: return std::make_unique<SvgOutput>(file.stream(), o.width, o.height);
    case Format::Png: return std::make_unique<PngOutput>(file, o.width, o.height);
    case Format::Trace:
    case Format::Json: break;  // traced_outputs.h
    }
    throw Failure("unknown format");
}

}  // namespace mirador::render
