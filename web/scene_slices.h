// SPDX-License-Identifier: MIT
// A scene file chosen in the page, read in slices: a worker of the page runs
// a second copy of this module and reads the file there (FileReaderSync over
// file.slice(), never the whole file in memory), and the page's own module
// gets the outcome as plain values: the loaded model's bytes, or the
// failure's kind, code, message and position, which it throws again as the
// reader threw it, so that the error box and its diagnosis are the ones a
// file on disk gives.
#pragma once

#include <emscripten/val.h>

#include <string>

#include "model/wire_model.h"

namespace mirador::web {

// In the worker: reads the file `name` that its script serves: openSlices()
// says whether it can be read at all (one that cannot is gone since it was
// chosen: "File not found"), and readSlice(offset, buffer, capacity, heap)
// puts up to `capacity` bytes from `offset` into the module's memory and
// says how many (0 at the end, -1 when reading fails: "I/O error"). The load starts from the model
// `start` (the page's model as model_bytes gives it). Answers {ok: true,
// model} or {ok: false, kind, code, message, record, number, line, offset,
// text}; kind is "scene", "overflow", "memory" or "other".
emscripten::val load_scene_slices(const std::string& name, const std::string& start);

// The model as bytes, as load_scene_slices takes and gives it.
emscripten::val model_bytes(const WireModel& model);

// In the page: the model of a worker's answer, or its failure thrown again.
WireModel loaded_model(const emscripten::val& answer);

}  // namespace mirador::web
