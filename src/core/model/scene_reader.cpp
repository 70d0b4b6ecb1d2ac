#include "model/scene_reader.h"

namespace mirador {

void load_scene_file(const std::string& path, WireModel& model)
{
    (void)path;
    (void)model;
    throw SceneFileError(5, "I/O error 5");
}

}  // namespace mirador
