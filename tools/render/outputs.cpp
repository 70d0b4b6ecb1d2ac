#include "outputs.h"

#include <string>

#include "failure.h"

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

class PngOutput final : public Output {
public:
    PngOutput(std::string path, int width, int height)
        : path_(std::move(path)), image_(width, height, QImage::Format_RGB32)
    {
        if (image_.isNull()) {
            throw Failure("Not enough memory for a picture of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels");
        }
        image_.fill(kBackground);
        surface_ = std::make_unique<ImageSurface>(image_);
    }
    Surface& surface() override { return *surface_; }
    void finish() override
    {
        surface_.reset();  // ends the painting
        if (!image_.save(QString::fromStdString(path_), "PNG")) throw Failure("Cannot write " + path_);
    }

private:
    std::string path_;
    QImage image_;
    std::unique_ptr<ImageSurface> surface_;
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
