// Lines on an image: the pixels a line covers, as the scene window and the
// renderer's PNG output draw them.
#include "image_surface.h"

#include <gtest/gtest.h>

namespace mirador {
namespace {

constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kFace = 0xffefefef;

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kFace);
    return image;
}

int black_pixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kBlack;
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
    EXPECT_EQ(image.pixel(1, 1), kBlack);
    EXPECT_EQ(image.pixel(4, 1), kBlack);
    EXPECT_EQ(image.pixel(5, 1), kFace);
    EXPECT_EQ(image.pixel(7, 9), kBlack);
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

}  // namespace
}  // namespace mirador
