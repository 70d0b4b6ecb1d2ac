// The renderer's three outputs, each a drawing surface that writes as it is
// drawn on, so that a drawing that ends in a fault keeps what came before.
#pragma once

#include <ostream>

#include "viewing/drawing.h"

namespace mirador::render {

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

// An SVG picture of 1-pixel black lines on the background; finish() closes it.
class SvgSurface : public Surface {
public:
    SvgSurface(std::ostream& out, int width, int height);
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override;
    std::int32_t client_height() const override { return height_; }
    void finish();

private:
    std::ostream& out_;
    std::int32_t height_;
    Pixel from_;
};
}  // namespace mirador::render
