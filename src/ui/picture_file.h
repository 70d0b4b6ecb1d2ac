// SPDX-License-Identifier: MIT
// "Guardar imagen...": the scene window's drawing saved as a file, through
// the renderer's writers, so that the file equals what mirador3d-render
// writes for the same camera.
#pragma once

#include <QString>

namespace mirador::ui {

class SceneWindow;

enum class PictureFormat { Png, Svg };

// SVG for a name ending in ".svg" (in any case), PNG for any other.
PictureFormat picture_format_for(const QString& file_name);

// Writes the window's picture to `file_name`: the PNG of its image, or the
// SVG of the lines drawn since its last erase. The file is replaced only once
// it is written whole (see output_file.h); throws Failure ("Cannot write
// NAME: reason") and leaves an existing file as it was when it cannot be.
void save_scene_picture(const SceneWindow& window, const QString& file_name);

}  // namespace mirador::ui
