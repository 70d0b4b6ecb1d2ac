// SPDX-License-Identifier: MIT
// The floor of `mirador3d-render --format png` as a whole process: the same
// 1-bit picture of the house (drawn by the core and the canvas's rasterizer,
// as the renderer draws it, which costs next to nothing) written by a plain
// libpng writer.
// Usage: png_floor_peer SIZE FILE
#include <cstdio>
#include <cstdlib>

#include "canvas/image_surface.h"
#include "core/viewer_state.h"
#include "libpng_floor.h"
#include "view_settings/fields.h"
#include "viewing/drawing.h"

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    const int size = std::atoi(argv[1]);
    mirador::ViewerState state;
    mirador::initialize_viewer_state(state);
    state.params = mirador::initial_field_params({});
    state.params.viewport = {0, size, 0, size};
    mirador::PackedImage image(size, size, {mirador::kBackgroundColour, mirador::kLineColour});
    mirador::PackedImageSurface surface(image);
    mirador::redraw(state.params, state.model, surface);
    FILE* file = std::fopen(argv[2], "wb");
    if (!file) return 1;
    mirador::bench::write_plain_png(image.row(0), image.stride(), std::uint32_t(size), std::uint32_t(size), nullptr,
                                    nullptr, file);
    return std::fclose(file) == 0 ? 0 : 1;
}
