// SPDX-License-Identifier: MIT
// What the last redraw command did, as "Etapas" shows it: the camera and the
// model it drew with and its trace (which ends with the fault that stopped
// it, if one did), or the failure that stopped it before it drew.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/wire_model.h"
#include "view_settings/view_params.h"
#include "viewing/trace.h"

namespace mirador::app {

// A redraw that stopped while reading the fields: it computed nothing.
struct StoppedBeforeDrawing {
    std::string in_words;  // the failure in a few Spanish words
    std::string message;   // the error box's main line, without its full stop
    std::vector<std::string> hints;  // the diagnosis, as diagnose() gives it
};

struct LastRedraw {
    ViewParams params;
    WireModel model;
    Trace trace;
    // After a complete drawing the warnings (warn()); after a fault the
    // fault's diagnosis (diagnose()); as the diagnosis gives them.
    std::vector<std::string> hints;
    // Set when the redraw stopped before drawing; the rest then is the
    // redraw before.
    std::optional<StoppedBeforeDrawing> stopped;
};

}  // namespace mirador::app
