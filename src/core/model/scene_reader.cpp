// SPDX-License-Identifier: MIT
#include "model/scene_reader.h"

#include "model/scene_parser.h"
#include "model/scene_source.h"

namespace mirador {

using namespace scene_reading;

void load_scene_file(const std::string& path, WireModel& model)
{
    OpenFile file = open_scene_file(path);
    WireModel loaded = model;
    {
        DescriptorSource source(file.fd());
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
