// SPDX-License-Identifier: MIT
// The scene file's records read from a byte source, through one fixed buffer.
#pragma once

#include "model/scene_source.h"
#include "model/wire_model.h"

namespace mirador::scene_reading {

// Reads the whole model from `source` into `loaded`, which starts as a copy
// of the caller's model so that entries beyond the new counts keep their
// contents. Throws the failures of load_scene_file (scene_reader.h) for the
// contents; `loaded` is then partly overwritten.
void parse_scene(ByteSource& source, WireModel& loaded);

}  // namespace mirador::scene_reading
