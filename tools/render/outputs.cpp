#include "outputs.h"

#include <cstdio>
#include <string>

#include "failure.h"
#include "png_writer.h"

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

SvgSurface::SvgSurface(std::ostream& out, int width, int height) : out_(out), height_(height)
{
    // Pixel centres lie at half coordinates, so a 1-unit stroke covers
    // exactly one row or column of pixels.
    out_ << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
         << height << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
         << "<rect width=\"" << width << "\" height=\"" << height << "\" fill=\"#efefef\"/>\n"
         << "<g stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"square\" "
            "shape-rendering=\"crispEdges\" fill=\"none\">\n";
}

namespace {

// The centre of pixel column or row v, v + 0.5, written exactly.
std::string centre(std::int32_t v)
{
    const std::int64_t twice = 2 * std::int64_t(v) + 1;
    const std::int64_t half = (twice < 0 ? -twice : twice) / 2;
    return (twice < 0 ? "-" : "") + std::to_string(half) + ".5";
}

// Text written as it is drawn; finishing flushes it and checks the stream.
class TextOutput : public Output {
public:
    TextOutput(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}

protected:
    void flush_checked()
    {
        out_.flush();
        if (!out_) throw Failure("Cannot write " + name_);
    }
    std::ostream& out_;

private:
    std::string name_;
};

class LinesOutput final : public TextOutput {
public:
    LinesOutput(std::ostream& out, std::string name, int height)
        : TextOutput(out, std::move(name)), surface_(out, height)
    {
    }
    Surface& surface() override { return surface_; }
    void finish() override { flush_checked(); }

private:
    LinesSurface surface_;
};

class SvgOutput final : public TextOutput {
public:
    SvgOutput(std::ostream& out, std::string name, int width, int height)
        : TextOutput(out, std::move(name)), surface_(out, width, height)
    {
    }
    Surface& surface() override { return surface_; }
    void finish() override
    {
        surface_.close();
        flush_checked();
    }

private:
    SvgSurface surface_;
};

// Writes the picture to `path` as PNG, every write checked.
void save_png(const Image& image, const std::string& path)
{
    const auto cannot_write = [&] { return Failure("Cannot write " + path); };
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw cannot_write();
    try {
        write_png(image, [&](const unsigned char* bytes, std::size_t count) {
            if (std::fwrite(bytes, 1, count, file) != count) throw cannot_write();
        });
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) throw cannot_write();
}

class PngOutput final : public Output {
public:
    PngOutput(std::string path, int width, int height)
        : path_(std::move(path)), image_(width, height, {kBackgroundColour, kLineColour}),
          surface_(image_)
    {
    }
    Surface& surface() override { return surface_; }
    void finish() override { save_png(image_, path_); }

private:
    std::string path_;
    Image image_;
    ImageSurface surface_;
};

}  // namespace

void SvgSurface::line_to(Pixel p)
{
    out_ << "<line x1=\"" << centre(from_.x) << "\" y1=\"" << centre(from_.y) << "\" x2=\""
         << centre(p.x) << "\" y2=\"" << centre(p.y) << "\"/>\n";
    from_ = p;
}

void SvgSurface::close() { out_ << "</g>\n</svg>\n"; }

std::unique_ptr<Output> make_output(const Options& o, std::ostream& text,
                                    const std::string& text_name)
{
    switch (o.format) {
    case Format::Lines: return std::make_unique<LinesOutput>(text, text_name, o.height);
    case Format::Svg: return std::make_unique<SvgOutput>(text, text_name, o.width, o.height);
    case Format::Png: return std::make_unique<PngOutput>(*o.output, o.width, o.height);
    }
    throw Failure("unknown format");
}

}  // namespace mirador::render
