// SPDX-License-Identifier: MIT
// The windows' icon: the package's icon (the house as the viewer first shows
// it), drawn at start-up so that no SVG support is needed.
#pragma once

#include <QIcon>

namespace mirador::ui {

QIcon window_icon();

}  // namespace mirador::ui
