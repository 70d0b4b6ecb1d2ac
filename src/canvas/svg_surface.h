// SPDX-License-Identifier: MIT
// Lines as an SVG picture: the same 1-pixel lines on the same background as
// the canvas draws, written as they are drawn. Shared by the renderer's SVG
// output and the viewer's "Guardar imagen". Beside it, a stage picture as SVG,
// its pieces in the colours of their kinds, with a legend.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/image.h"
#include "viewing/drawing.h"
#include "viewing/stages.h"

namespace mirador {

// The centre of pixel column or row v, v + 0.5, written exactly: where a
// 1-unit stroke covers exactly that column or row.
[[nodiscard]] std::string svg_pixel_centre(std::int32_t v);

// "#rrggbb".
[[nodiscard]] std::string svg_colour(Rgb colour);

// The whole SVG picture of a stage: `lines` in their kinds' colours
// (stage_palette.h), and a legend naming each kind of `legend` in its colour.
[[nodiscard]] std::string stage_svg(int width, int height, const std::vector<StageLine>& lines,
                                    const std::vector<SegmentKind>& legend);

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

}  // namespace mirador
