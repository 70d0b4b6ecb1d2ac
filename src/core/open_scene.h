// SPDX-License-Identifier: MIT
// Opening a scene file: the model, its extent and the camera fitted to it,
// all or nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/viewer_state.h"
#include "model/scene_reader.h"
#include "view_settings/fields.h"

namespace mirador {

// Loads the scene file at `path`, computes its box and fits the view to it on
// the state's viewport, then commits model, box and parameters to `state`
// together and returns the texts the fields are to show, written with
// `decimal_separator`. A model without vertices has nothing to frame: it and
// its box are committed, the parameters stay as they are and the result is
// empty. A failure at any step (the reader's SceneFileError, an overflow of
// the fit) leaves `state` exactly as it was. With `control` the load can be
// watched and stopped (SceneLoadCancelled), which also leaves `state` as it
// was.
std::optional<FieldTexts> open_scene(ViewerState& state, const std::string& path,
                                     std::string_view decimal_separator, SceneLoadControl* control = nullptr);

// The same for the scene file that the open descriptor `fd` reads from, such
// as standard input (see load_scene_descriptor); the descriptor stays open.
std::optional<FieldTexts> open_scene_descriptor(ViewerState& state, int fd, std::string_view decimal_separator);

// The same for a model read elsewhere (the page reads its files in a worker
// of its own): fits and commits `loaded`, its box and the fitted camera as
// open_scene does after a load, all or nothing.
std::optional<FieldTexts> open_loaded_scene(ViewerState& state, const WireModel& loaded,
                                            std::string_view decimal_separator);

// Fits the view again to the model in `state`, on the state's viewport, as
// open_scene does after a load: commits the fitted parameters and returns
// their texts; for a model without vertices, nothing. An overflow of the fit
// leaves `state` as it was.
std::optional<FieldTexts> refit_scene(ViewerState& state, std::string_view decimal_separator);

}  // namespace mirador
