// SPDX-License-Identifier: MIT
#include "model/scene_reader.h"

#include <sys/stat.h>

#include "model/scene_parser.h"
#include "model/scene_source.h"

namespace mirador {

using namespace scene_reading;

void load_scene_file(const std::string& path, WireModel& model, SceneLoadControl* control)
{
    OpenFile file = open_scene_file(path);
    if (control != nullptr) {
        struct stat info {};
        if (::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode)) {
            control->size.store(static_cast<std::uint64_t>(info.st_size), std::memory_order_relaxed);
        }
    }
    WireModel loaded = model;
    {
        DescriptorSource source(file.fd(), control);
        parse_scene(source, loaded);
    }
    if (const int code = file.close(); code != 0) throw io_error(code);
    model = loaded;
}

void load_scene_descriptor(int fd, WireModel& model)
{
    DescriptorSource source(fd);
    WireModel loaded = model;
    parse_scene(source, loaded);
    model = loaded;
}

void load_scene_text(std::string_view bytes, WireModel& model, std::size_t piece_size)
{
    MemorySource source(bytes, piece_size);
    WireModel loaded = model;
    parse_scene(source, loaded);
    model = loaded;
}

}  // namespace mirador
