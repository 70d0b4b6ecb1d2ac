// SPDX-License-Identifier: MIT
// The device picture of the step view: the scene's pixels inside the
// viewport's frame, and an edge that the window's sides cut ends on it.
#include "canvas/device_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "model/wire_model.h"
#include "view_settings/fields.h"
#include "viewing/trace.h"
#include "viewing/viewing.h"

namespace mirador {
namespace {

class NoSurface : public Surface {
public:
    void move_to(Pixel) override {}
    void line_to(Pixel) override {}
    std::int32_t client_height() const override { return 400; }
};

TEST(DevicePicture, ClippedEdgesEndOnTheFrame)
{
    WireModel house;
    load_house_model(house);
    ViewParams p = initial_field_params({0, 400, 0, 400});
    p.window = {-8, 8, 0, 16};  // cuts the house on every side
    NoSurface surface;
    TraceRecorder recorder;
    redraw(p, house, surface, &recorder);
    const Image image = device_picture(recorder.trace(), p.viewport);
    ASSERT_EQ(image.width(), 400);
    ASSERT_EQ(image.height(), 400);
    EXPECT_EQ(image.palette(), (std::vector<Rgb>{kBackgroundColour, kLineColour, kDeviceFrameColour}));
    // The frame all round, where no edge covers it.
    int frame = 0;
    for (int i = 0; i < 400; ++i) {
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 399}, std::pair{0, i}, std::pair{399, i}}) {
            EXPECT_NE(image.at(x, y), 0) << x << ", " << y;
            frame += image.at(x, y) == 2 ? 1 : 0;
        }
    }
    EXPECT_GT(frame, 4 * 390);
    // Each end that a side of the window cut lies on the frame, or a pixel
    // beyond it (the boundary at 400 is the first pixel past the picture).
    int cut = 0;
    for (const TracedEdge& e : recorder.trace().edges) {
        if (!e.from_pixel || !e.to_pixel) continue;
        const auto on_frame = [](Pixel q) {
            return std::abs(q.x) <= 1 || std::abs(q.x - 399) <= 1 || std::abs(q.y) <= 1 || std::abs(q.y - 399) <= 1;
        };
        const ClipReport& clip = e.outcome.clip;
        const auto side = [](Boundary b) { return b != Boundary::None && b != Boundary::Front && b != Boundary::Back; };
        if (side(clip.enter_by)) {
            EXPECT_TRUE(on_frame(*e.from_pixel)) << "edge " << e.outcome.number;
            ++cut;
        }
        if (side(clip.leave_by)) {
            EXPECT_TRUE(on_frame(*e.to_pixel)) << "edge " << e.outcome.number;
            ++cut;
        }
        // The edge's own pixels over the frame's.
        EXPECT_EQ(image.at(std::clamp(e.from_pixel->x, 0, 399), std::clamp(e.from_pixel->y, 0, 399)) != 0, true);
    }
    EXPECT_GT(cut, 3);
}

TEST(DevicePicture, TheFrameStaysInsideASmallerPicture)
{
    const std::vector<StageLine> frame = device_frame({0, 4096, 0, 4096}, 100, 50);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].from, (Pixel{0, 0}));
    EXPECT_EQ(frame[1].to, (Pixel{99, 49}));
}

}  // namespace
}  // namespace mirador
