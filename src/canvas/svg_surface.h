// SPDX-License-Identifier: MIT
// Lines as an SVG picture: the same 1-pixel lines on the same background as
// the canvas draws, written as they are drawn. Shared by the renderer's SVG
// output and the viewer's "Guardar imagen".
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "canvas/image.h"
#include "viewing/drawing.h"

namespace mirador {

// The centre of pixel column or row v, v + 0.5, written exactly: where a
// 1-unit stroke covers exactly that column or row.
[[nodiscard]] std::string svg_pixel_centre(std::int32_t v);

// "#rrggbb".
[[nodiscard]] std::string svg_colour(Rgb colour);

// An SVG picture of 1-pixel black lines on the background, written to a
// stream or appended to a string as it is drawn; close() ends it. (The
// page's module has no streams: a string keeps them out of it.)
class SvgSurface : public Surface {
public:
    SvgSurface(std::ostream& out, int width, int height);
    SvgSurface(std::string& out, int width, int height);
    void move_to(Pixel p) override { from_ = p; }
    void line_to(Pixel p) override;
    std::int32_t client_height() const override { return height_; }
    void close();

private:
    SvgSurface(std::function<void(std::string_view)> write, int width, int height);
    std::function<void(std::string_view)> write_;
    std::int32_t height_;
    Pixel from_;
};

}  // namespace mirador
