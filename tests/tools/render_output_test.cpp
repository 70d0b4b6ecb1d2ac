// SPDX-License-Identifier: MIT
// The renderer's text outputs: lines and SVG.
#include "render/outputs.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/viewer_state.h"

namespace mirador::render {
namespace {

// The tests drive the two text surfaces into string streams and compare the exact text,
// LinesSurface through a whole redraw and SvgSurface through hand-made calls.
TEST(LinesSurface, NumbersEachDrawnEdge)
{
    ViewerState state;
    initialize_viewer_state(state);
    state.params.viewport = {0, 400, 0, 400};
    state.params.prp.z = 28.28;
    state.params.window.u_min = -10;
    state.params.window.u_max = 10;
    std::ostringstream out;
    LinesSurface surface(out, 400);
    redraw(state.params, state.model, surface);
    // Edge 2 is not drawn; the others keep their numbers.
    EXPECT_EQ(out.str().substr(0, 37), "1 257 225 400 254\n3 400 188 326 150\n4");
}

TEST(SvgSurface, StrokesRunThroughPixelCentres)
{
    std::ostringstream out;
    SvgSurface surface(out, 4, 3);
    surface.move_to({-1, 0});
    // The largest 32-bit integer shows that the half pixel is added without overflow or rounding:
    // 2147483647 must come out as 2147483647.5.
    surface.line_to({-3, 2147483647});
    // The end tags are looked for only after close(); the last 12 characters are both tags with
    // their line feeds.
    surface.close();
    const std::string svg = out.str();
    EXPECT_NE(svg.find("width=\"4\" height=\"3\" viewBox=\"0 0 4 3\""), std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"-0.5\" y1=\"0.5\" x2=\"-2.5\" y2=\"2147483647.5\"/>"),
              std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 12), "</g>\n</svg>\n");
}

// The page writes its SVG pictures into a string (its module has no
// streams): the same bytes as a stream gets, after what the string held.
TEST(SvgSurface, AStringGetsTheBytesAStreamGets)
{
    const auto draw = [](SvgSurface& surface) {
        surface.move_to({0, 0});
        surface.line_to({3, 2});
        surface.line_to({-7, 400});
        surface.close();
    };
    std::ostringstream stream;
    SvgSurface to_stream(stream, 400, 300);
    draw(to_stream);
    std::string text = "kept";
    SvgSurface to_string(text, 400, 300);
    draw(to_string);
    EXPECT_EQ(text, "kept" + stream.str());
    EXPECT_NE(text.find("<line x1=\"3.5\" y1=\"2.5\" x2=\"-6.5\" y2=\"400.5\"/>"), std::string::npos);
}

}  // namespace
}  // namespace mirador::render
