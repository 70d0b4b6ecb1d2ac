// SPDX-License-Identifier: MIT
// The world and normalized overview pictures of the pipeline as SVG: their
// lines as draw_stage drew them, each in its kind's colour, on the canvas's
// background, with a legend of the kinds the overview draws at the top left.
#pragma once

#include <string>
#include <vector>

#include "viewing/stages.h"

namespace mirador {

enum class OverviewStage { World, Normalized };

// `legend` names each kind.
[[nodiscard]] std::string overview_stage_svg(OverviewStage stage, int width, int height,
                                             const std::vector<StageLine>& lines, const StageLegend& legend);

}  // namespace mirador
