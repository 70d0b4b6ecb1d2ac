// SPDX-License-Identifier: MIT
#include "render/outputs.h"

#include <string>

#include "canvas/png_writer.h"
#include "core/failure.h"

namespace mirador::render {

LinesSurface::LinesSurface(std::ostream& out, std::int32_t client_height)
    : out_(out), height_(client_height)
{
}

void LinesSurface::line_to(Pixel p)
{
    out_ << edge_ << ' ' << from_.x << ' ' << from_.y << ' ' << p.x << ' ' << p.y << '\n';
    from_ = p;
}

namespace {


class LinesOutput final : public Output {
public:
    LinesOutput(std::ostream& out, int height) : surface_(out, height) {}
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

// The picture is drawn in memory and encoded into the file as it is
// finished; a failure to write stops the encoding.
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
            file_.stream().write(reinterpret_cast<const char*>(bytes), std::streamsize(count));
            file_.check();
        });
    }

private:
    io::OutputFile& file_;
    Image image_;
    ImageSurface surface_;
};

}  // namespace


std::unique_ptr<Output> make_output(const Options& o, io::OutputFile& file)
{
    switch (o.format) {
    case Format::Lines: return std::make_unique<LinesOutput>(file.stream(), o.height);
    case Format::Svg: return std::make_unique<SvgOutput>(file.stream(), o.width, o.height);
    case Format::Png: return std::make_unique<PngOutput>(file, o.width, o.height);
    case Format::Trace:
    case Format::Json: break;  // traced_outputs.h
    }
    throw Failure("unknown format");
}

}  // namespace mirador::render
