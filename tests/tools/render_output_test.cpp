// The renderer's surfaces: the pixels a line covers, and the text outputs.
#include "outputs.h"

#include <gtest/gtest.h>

#include <sstream>

#include "viewer_state.h"

namespace mirador::render {
namespace {

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

int black_pixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == 0xff000000;
    return n;
}

TEST(ImageSurface, LinesCoverBothEndPixels)
{
    QImage image = blank(10, 10);
    {
        ImageSurface s(image);
        s.move_to({1, 1});
        s.line_to({4, 1});   // 4 pixels
        s.move_to({7, 7});
        s.line_to({7, 7});   // one pixel
        s.line_to({7, 9});   // continues from the current position: 2 more
    }
    EXPECT_EQ(image.pixel(1, 1), 0xff000000);
    EXPECT_EQ(image.pixel(4, 1), 0xff000000);
    EXPECT_EQ(image.pixel(5, 1), kBackground);
    EXPECT_EQ(image.pixel(7, 9), 0xff000000);
    EXPECT_EQ(black_pixels(image), 4 + 1 + 2);
}

TEST(ImageSurface, PositionsOutsideTheImageAreAccepted)
{
    QImage image = blank(10, 10);
    {
        ImageSurface s(image);
        s.move_to({-1000000, 5});
        s.line_to({1000000, 5});
        s.move_to({20, 20});
        s.line_to({30, 30});
    }
    EXPECT_EQ(black_pixels(image), 10);
}

TEST(LinesSurface, NumbersEachDrawnEdge)
{
    ViewerState state;
    initialize_viewer_state(state);
    state.params.xv_max = state.params.yv_max = 400;
    state.params.prp.z = 28.28;
    state.params.u_min = -10;
    state.params.u_max = 10;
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
    surface.line_to({-3, 2147483647});
    surface.finish();
    const std::string svg = out.str();
    EXPECT_NE(svg.find("width=\"4\" height=\"3\" viewBox=\"0 0 4 3\""), std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"-0.5\" y1=\"0.5\" x2=\"-2.5\" y2=\"2147483647.5\"/>"),
              std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 12), "</g>\n</svg>\n");
}

}  // namespace
}  // namespace mirador::render
