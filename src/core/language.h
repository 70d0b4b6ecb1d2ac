// SPDX-License-Identifier: MIT
// The languages the programs speak: Spanish in the viewer, English in the
// renderer.
#pragma once

namespace mirador {

enum class Language { Spanish, English };

}  // namespace mirador
