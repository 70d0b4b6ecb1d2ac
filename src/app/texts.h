// SPDX-License-Identifier: MIT
// Every text of the viewer, in one place (filled in as the faces move here).
#pragma once

namespace mirador::app {
}  // namespace mirador::app
