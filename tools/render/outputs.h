// The renderer's three outputs. Each is a drawing surface and a finish step
// that runs once the drawing has ended, whether it drew every edge or stopped
// at a fault, so that what was drawn before a fault is written out too.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "image_surface.h"
#include "options.h"
#include "viewing/drawing.h"

namespace mirador::render {

class Output {
public:
    virtual ~Output() = default;
    virtual Surface& surface() = 0;
    // Completes the output; a failure to write raises Failure.
    virtual void finish() = 0;
};

// One text line "N X0 Y0 X1 Y1" per drawn edge.
class LinesSurface : public Surface {
public:
    LinesSurface(std::ostream& out, std::int32_t client_height);
    void begin_edge(std::int32_t number) override { edge_ = number; }
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override;
    std::int32_t client_height() const override { return height_; }

private:
    std::ostream& out_;
    std::int32_t height_;
    std::int32_t edge_ = 0;
    Pixel from_;
};

// An SVG picture of 1-pixel black lines on the background; close() ends it.
class SvgSurface : public Surface {
public:
    SvgSurface(std::ostream& out, int width, int height);
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override;
    std::int32_t client_height() const override { return height_; }
    void close();

private:
    std::ostream& out_;
    std::int32_t height_;
    Pixel from_;
};

// The output the options ask for: lines or SVG onto `text` (the output file
// or standard output, already open), or a PNG picture saved to the output
// file. `text_name` names `text` in a failure's message.
std::unique_ptr<Output> make_output(const Options& options, std::ostream& text,
                                    const std::string& text_name);

}  // namespace mirador::render
