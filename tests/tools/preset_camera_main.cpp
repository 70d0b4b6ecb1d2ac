// SPDX-License-Identifier: MIT
// preset-camera KEY WIDTHxHEIGHT [SCENE]: the camera file of the core's
// preset KEY fitted to the model of SCENE (the house without one) on a
// picture of that size, as the renderer's --save-camera writes a camera; the
// tests compare the renderer's --preset with it.
#include <cstdio>
#include <iostream>
#include <string>

#include "model/scene_reader.h"
#include "model/wire_model.h"
#include "view_settings/camera_file.h"
#include "view_settings/presets.h"

int main(int argc, char** argv)
{
    using namespace mirador;
    int width = 0;
    int height = 0;
    const auto preset = argc == 3 || argc == 4 ? find_preset(argv[1]) : std::nullopt;
    if (!preset || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::cerr << "usage: preset-camera KEY WIDTHxHEIGHT [SCENE]\n";
        return 2;
    }
    WireModel model;
    if (argc == 4) {
        load_scene_file(argv[3], model);
    } else {
        load_house_model(model);
    }
    const ViewParams camera = preset_view(*preset, compute_bounding_box(model), DeviceViewport{0, width, 0, height});
    std::cout << camera_file_text(camera_file_of(camera));
    return std::cout.flush() ? 0 : 1;
}
