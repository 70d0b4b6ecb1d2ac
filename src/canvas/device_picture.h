// SPDX-License-Identifier: MIT
// The device picture of the step view: the edges of a redraw at the pixels
// the trace gives them, as the scene window draws them (1-pixel lines), in a
// picture of the viewport's size, with the viewport's frame around them so
// that an edge the clipper cut ends on the frame, not in mid-air.
#pragma once

#include <vector>

#include "canvas/image.h"
#include "viewing/stages.h"
#include "viewing/trace.h"

namespace mirador {

// The frame's colour: the clipped-away grey of the stage pictures.
inline constexpr Rgb kDeviceFrameColour = 0x6a6a6a;

// The four sides of the viewport's frame on a picture `width` x `height`
// (the window's boundary at x_min, x_max and at rows height - y_max and
// height - y_min, each held inside the picture), as lines around it: top,
// right, bottom, left.
[[nodiscard]] std::vector<StageLine> device_frame(DeviceViewport viewport, int width, int height);

// The picture: x_max - x_min by y_max - y_min pixels (each side 1 to 4096),
// palette {background, the scene's lines, the frame}; the frame first, the
// edges over it.
[[nodiscard]] Image device_picture(const Trace& trace, DeviceViewport viewport);

}  // namespace mirador
