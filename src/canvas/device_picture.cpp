// SPDX-License-Identifier: MIT
#include "canvas/device_picture.h"

#include <algorithm>
#include <cstdint>

#include "canvas/line.h"

namespace mirador {

// Turns a redraw's trace into a picture sized from the viewport, computing the frame as four lines
// held inside it and then drawing the traced edges.
std::vector<StageLine> device_frame(DeviceViewport viewport, int width, int height)
{
    // std::clamp needs an upper bound no lower than 0, hence the max for size 0; 600 on a
    // 600-pixel side becomes 599.
    const auto inside = [](std::int64_t v, int size) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(0, size - 1)));
    };
    const std::int32_t left = inside(viewport.x_min, width);
    const std::int32_t right = inside(viewport.x_max, width);
    // Viewport y grows upwards, rows downwards: at height 600, y_max 500 gives row 100. Widening
    // first avoids overflow.
    const std::int32_t top = inside(std::int64_t(height) - viewport.y_max, height);
    const std::int32_t bottom = inside(std::int64_t(height) - viewport.y_min, height);
    const SegmentKind k = SegmentKind::ClippedAway;
    return {{k, 0, {left, top}, {right, top}},
            {k, 0, {right, top}, {right, bottom}},
            {k, 0, {right, bottom}, {left, bottom}},
            {k, 0, {left, bottom}, {left, top}}};
}

Image device_picture(const Trace& trace, DeviceViewport viewport)
{
    // An empty or inverted extent still gives one pixel.
    const int w = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(viewport.x_max) - viewport.x_min, 1, 4096));
    const int h = static_cast<int>(std::clamp<std::int64_t>(std::int64_t(viewport.y_max) - viewport.y_min, 1, 4096));
    Image image(w, h, {kBackgroundColour, kLineColour, kDeviceFrameColour});
    for (const StageLine& l : device_frame(viewport, w, h)) draw_line(image, l.from, l.to, 2);
    for (const TracedEdge& e : trace.edges) {
        // An edge lacking either end pixel is skipped.
        if (e.from_pixel && e.to_pixel) draw_line(image, *e.from_pixel, *e.to_pixel, 1);
    }
    return image;
}

}  // namespace mirador
